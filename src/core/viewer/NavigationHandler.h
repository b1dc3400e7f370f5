#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace kvq {

class PageDocument;
class Resources;
class ReadingState;

// The buttons of the main window that a page can press by a command address.
enum class PageCommand { Greeting, Word, Excel };

struct CommandClicks {
    std::function<void()> greeting;
    std::function<void()> word;
    std::function<void()> excel;
};

// What the navigation rules make of an address the page view is about to go to.
struct NavigationDecision {
    enum class Kind {
        LetThrough,   // the view goes there itself: the blank document, web and mail addresses
        PressCommand, // a button of the main window is pressed; the view stays where it is
        ShowPage,     // a page of the book is written into the one document; the view stays
    };
    Kind kind = Kind::LetThrough;
    PageCommand command = PageCommand::Greeting; // PressCommand: which button
    QString pageName;                            // ShowPage: the page as asked for
    // ShowPage: this is the start page's request, the first one after the page-loaded flag was
    // cleared, and it sets the flag.
    bool startsReading = false;
    // The address as the rules leave it: for a page request, without "about:".
    QString address;

    bool cancelsView() const { return kind != Kind::LetThrough; }
};

// What came of an address once the handler has acted on its decision.
struct NavigationOutcome {
    bool cancelView = false;
    // What the reader is told when acting went wrong (a page the book lacks, a view without a
    // document); the document keeps what it showed.
    std::optional<QString> error;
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

    // The rules alone: what the address asks for, given whether a page was loaded already (before
    // that, a page request is the start page's, named by the address's last part). Touches nothing.
    static NavigationDecision decide(const QString& url, bool pageLoaded);

    // Decides the address as the view reports it and acts on the decision: the start request sets
    // the page-loaded flag, a command presses its button, a page is written into the document and
    // becomes the reading state's bookmark page. Whatever goes wrong while acting comes back as the
    // outcome's error, after the flag was set; nothing is thrown.
    NavigationOutcome beforeNavigate(const QString& url);

    // Renders the named page into the document as a link to it would, without asking the address
    // rules: a step back or forward through the pages seen. Raises what a link would report.
    void showPage(const QString& pageName);

    // Told the name of every page written into the document, as it was asked for.
    void setPageShownObserver(std::function<void(const QString& pageName)> observer)
    {
        m_pageShown = std::move(observer);
    }

private:
    static QString startPageName(const QString& workingAddress);
    void act(const NavigationDecision& decision);
    void renderPage(const QString& pageName);

    const Resources& m_resources;
    ReadingState& m_reading;
    std::function<QString()> m_executablePath;
    PageDocument& m_document;
    CommandClicks m_clicks;
    std::function<void(const QString&)> m_pageShown;
};

} // namespace kvq
