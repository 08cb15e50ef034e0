#include "platform/web/WebView.hpp"

#include <utility>

#include "platform/foundation/RunLoop.hpp"

namespace wk {

WebView::WebView(const cg::Rect& frame, WebViewConfiguration configuration)
    : ui::View(frame), configuration_(std::move(configuration)) {}

void WebView::loadHTMLString(std::string html, std::string baseURL) {
    load(WebDocument{std::move(html), "text/html", std::move(baseURL)});
}

void WebView::loadSVGString(std::string svg, std::string baseURL) {
    load(WebDocument{std::move(svg), "image/svg+xml", std::move(baseURL)});
}

void WebView::load(WebDocument document) {
    document_ = std::move(document);
    ++loadCount_;
    executedUserScripts_.clear();
    for (auto when : {UserScriptInjectionTime::atDocumentStart, UserScriptInjectionTime::atDocumentEnd}) {
        for (const auto& script : configuration_.userScripts) {
            if (script.injectionTime == when) executedUserScripts_.push_back(script.source);
        }
    }
    const int load = loadCount_;
    std::weak_ptr<ui::View> weakSelf = weak_from_this();
    ns::MainQueue::async([weakSelf, load] {
        auto self = std::static_pointer_cast<WebView>(weakSelf.lock());
        if (!self || self->loadCount_ != load) return;  // gone, or replaced by a later load
        if (auto delegate = self->navigationDelegate()) delegate->webViewDidFinishNavigation(*self);
    });
}

}  // namespace wk
