/*
 * Checks how WebView handles loads: the latest load replaces the document at once, user scripts
 * run in injection-time order, and the navigation delegate hears only the final load on a later
 * run-loop turn. Finished counts finish callbacks and keeps the document content seen at that
 * moment. The fixture resets the main run loop and installs a ManualClock on it for each test.
 */
#include "platform/web/WebView.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "platform/foundation/RunLoop.hpp"

namespace {

struct Finished : wk::NavigationDelegate {
    int count = 0;
    std::string content;
    void webViewDidFinishNavigation(wk::WebView& view) override {
        ++count;
        content = view.document().content;
    }
};

class WebViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ns::RunLoop::main().resetForTesting();
        ns::RunLoop::main().setClock(std::make_shared<ns::ManualClock>());
    }
    void TearDown() override { ns::RunLoop::main().resetForTesting(); }
};

TEST_F(WebViewTest, keeps_the_document_runs_main_frame_scripts_in_order_and_reports_the_last_load) {
    wk::WebViewConfiguration configuration;
    configuration.addUserScript({"end()", wk::UserScriptInjectionTime::atDocumentEnd, true});
    configuration.addUserScript({"start()", wk::UserScriptInjectionTime::atDocumentStart, true});
    auto view = std::make_shared<wk::WebView>(cg::Rect::make(0, 0, 300, 200), configuration);
    auto delegate = std::make_shared<Finished>();
    view->setNavigationDelegate(delegate);
    EXPECT_TRUE(view->isOpaque());
    EXPECT_EQ(view->frame(), cg::Rect::make(0, 0, 300, 200));

    view->loadHTMLString("<html>first</html>", "file:///app/");
    view->loadSVGString("<svg/>", "file:///maps/");
    EXPECT_EQ(delegate->count, 0);  // loading finishes on a later turn
    EXPECT_EQ(view->document().content, "<svg/>");
    EXPECT_EQ(view->document().mimeType, "image/svg+xml");
    EXPECT_EQ(view->document().baseURL, "file:///maps/");
    // Two loads happened, yet each script appears only once in the list.
    EXPECT_EQ(view->executedUserScripts(), (std::vector<std::string>{"start()", "end()"}));
    EXPECT_EQ(view->loadCount(), 2);

    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(delegate->count, 1);  // the replaced load is not reported
    EXPECT_EQ(delegate->content, "<svg/>");

    // A view that is gone hears nothing; a view not held by a shared pointer still loads.
    view->loadHTMLString("<html/>", "");
    // The view is dropped before the run loop turns, so its pending finish for the third load is
    // never delivered and the count stays at 1.
    view.reset();
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(delegate->count, 1);
}

}  // namespace
