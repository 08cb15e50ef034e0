#pragma once
// A web view that loads and keeps one document (HTML or SVG text) with its base URL, with the user
// scripts that ran on it. Loading finishes on a later turn of the main queue, when the navigation
// delegate hears of it. Main thread only.
//
// Drawing (into PNGs): the view draws the SVG picture of its document through librsvg, as a page that
// shows one picture would: an SVG document, or the first <svg> element of an HTML page. The picture
// takes the view's width (its view box keeping its proportions), or its height when it would then be
// taller than the view, and sits in the middle. Other documents, and SVG text librsvg cannot read, draw
// nothing; each such load logs one line.
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Geometry.hpp"
#include "platform/ui/View.hpp"

namespace wk {

enum class UserScriptInjectionTime { atDocumentStart, atDocumentEnd };

struct UserScript {
    std::string source;
    UserScriptInjectionTime injectionTime = UserScriptInjectionTime::atDocumentEnd;
    bool forMainFrameOnly = true;
};

struct WebViewConfiguration {
    std::vector<UserScript> userScripts;
    void addUserScript(UserScript script) { userScripts.push_back(std::move(script)); }
};

class WebView;

// Every method is optional.
class NavigationDelegate {
  public:
    virtual ~NavigationDelegate() = default;
    virtual void webViewDidFinishNavigation(WebView& /*webView*/) {}
};

// What a load gave the view.
struct WebDocument {
    std::string content;
    std::string mimeType;  // "text/html" or "image/svg+xml"
    std::string baseURL;
};

class WebView : public ui::View {
  public:
    WebView(const cg::Rect& frame, WebViewConfiguration configuration);

    const WebViewConfiguration& configuration() const { return configuration_; }

    // Replaces the document. The main frame's scripts run in injection order: those at document start,
    // then those at document end.
    void loadHTMLString(std::string html, std::string baseURL);
    // An SVG document given as text.
    void loadSVGString(std::string svg, std::string baseURL);

    // The document loaded last (empty content before any load).
    const WebDocument& document() const { return document_; }
    // The sources of the user scripts run on the current document, in the order they ran.
    const std::vector<std::string>& executedUserScripts() const { return executedUserScripts_; }
    // Loads so far.
    int loadCount() const { return loadCount_; }

    // The SVG markup the view draws for its document; empty when it draws nothing.
    const std::string& drawableSVG() const { return drawableSVG_; }
    // Where the picture is drawn within the bounds (zero when nothing is drawn).
    cg::Rect pictureRect() const;
    void drawRect(const cg::Rect& rect) override;

    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }

    std::shared_ptr<NavigationDelegate> navigationDelegate() const { return navigationDelegate_.lock(); }
    void setNavigationDelegate(std::weak_ptr<NavigationDelegate> delegate) {
        navigationDelegate_ = std::move(delegate);
    }

  private:
    void load(WebDocument document);
    // The picture's size in its own units (view box, else width and height); zero when unknown.
    cg::Size pictureSize() const;

    struct Picture;  // the librsvg handle of the current document

    WebViewConfiguration configuration_;
    WebDocument document_;
    std::vector<std::string> executedUserScripts_;
    int loadCount_ = 0;
    std::string drawableSVG_;
    std::shared_ptr<Picture> picture_;
    bool opaque_ = true;
    std::weak_ptr<NavigationDelegate> navigationDelegate_;
};

using WebViewRef = std::shared_ptr<WebView>;

}  // namespace wk
