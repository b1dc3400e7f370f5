#pragma once

#include <QString>
#include <functional>

namespace kvq {

class PageDocument;
class Resources;
class ReadingState;

// The buttons of the main window that a page can press by a command address.
struct CommandClicks {
    std::function<void()> greeting;
    std::function<void()> word;
    std::function<void()> excel;
};

// Decides every navigation the page view is about to make: the blank document, web and mail
// addresses go through; command addresses press their button; everything else is a page of the
// book, rendered from the package into the one document.
//
// A command is its bare name ("kvq_word") or a link of a book page whose last path segment is that
// name: a page's href="kvq_word" arrives resolved against the page, as "about:blankkvq_word". Web
// pages press no buttons.
class NavigationHandler {
public:
    NavigationHandler(const Resources& resources, ReadingState& reading,
                      std::function<QString()> executablePath, PageDocument& document, CommandClicks clicks);

    // url is the address as the view reports it; for a page request the working address is written
    // back into it. cancel is left as it comes for what goes through and set for everything the
    // handler takes over. Errors (a page the book lacks, a view without a document) are raised as
    // kvq::Error after url, cancel and the page-loaded flag were set; the document keeps what it
    // showed. A page written becomes the reading state's bookmark page.
    void beforeNavigate(QString& url, bool& cancel);

    // Renders the named page into the document as a link to it would, without asking the address
    // rules: a step back or forward through the pages seen. Raises what a link would.
    void showPage(const QString& pageName);

    // Told the name of every page written into the document, as it was asked for.
    void setPageShownObserver(std::function<void(const QString& pageName)> observer)
    {
        m_pageShown = std::move(observer);
    }

    // The command a reported address names, or an empty view when it names none.
    static QStringView commandName(QStringView address);

private:
    void pageRequest(QString& url, bool& cancel);
    QString startPageName(const QString& workingAddress) const;
    void renderPage(const QString& pageName);

    const Resources& m_resources;
    ReadingState& m_reading;
    std::function<QString()> m_executablePath;
    PageDocument& m_document;
    CommandClicks m_clicks;
    std::function<void(const QString&)> m_pageShown;
};

} // namespace kvq
