#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QLatin1StringView>
#include <QString>
#include <QStringView>
#include <QUrl>
#include <array>
#include <optional>

namespace kvq::pagerules {

// How the book reads its pages: the words it turns into picture addresses, and the addresses its
// page view works with. The renderer, the search's page text, the view and the edition builder's
// checks all read pages by these, so that what the builder accepts is what the book does. (The cut
// at a page's first NUL and its line ends are the package's: core/package/StoredText.h. The reader's
// name placeholder is NamePlaceholder.h's.)

// A double quote followed by these letters, in any letter case, starts a picture address wherever
// it stands: src="im006".
inline constexpr QLatin1StringView NumberedPicturePrefix("im");

// The named pictures, each turned into a picture address wherever it stands, in any letter case, in
// this order (each over the whole text the ones before it left). Lower case.
inline constexpr std::array<QLatin1StringView, 4> PictureWords = {
    QLatin1StringView("mainpic"), QLatin1StringView("navfonpic"), QLatin1StringView("topfon"),
    QLatin1StringView("navpic")};

// Whether a value begins with the numbered pictures' prefix, letter case aside.
bool startsWithPicturePrefix(QStringView value);
// Whether a text holds one of the picture words, letter case aside.
bool holdsPictureWord(QStringView text);

// The blank document: the view's address before anything is written, and the one every relative
// link of a book page is reported against.
inline constexpr QLatin1StringView BlankAddress("about:blank");

// The scheme under which the view serves its one document from memory, and the scheme of the
// book's own resources (pages and pictures, read from its package).
inline constexpr char DocumentScheme[] = "kvqdoc";
inline constexpr char ResourceScheme[] = "res";

// The one document's address. It has a host, so that the engine resolves a page's relative links
// against it: documentAddress() + the link's text.
QUrl documentAddress();
// Whether an address is the document's or one of its relative links.
bool isDocumentAddress(const QUrl& url);

// The address the navigation rules are told for one the engine is about to go to: a relative link
// of the document as "about:blank" followed by the link's text (decoded), an in-page anchor as
// "about:blank#name", anything else as it is.
QString reportedAddress(const QUrl& url);

// The address of a resource of the book at bookPath: "res://" + the path + "/" + name. The path is
// percent-encoded (all but unreserved characters and "/"), so that a space, "#", "%" or a letter
// outside ASCII in it cannot break the address; the name goes in as it is.
QString resourceAddress(const QString& bookPath, const QString& name);
// The book's path as it stands in resource addresses.
QString encodedBookPath(const QString& bookPath);
// resourceAddress() for a path encoded already.
QString resourceAddressWithEncodedPath(QStringView encodedPath, QStringView name);

// The book's path as its pages' addresses carry it: the book file's name under "/", so that no
// address a page can read (and send on) shows the reader's folders. The resource scheme serves the
// running book only, so its name is all an address needs.
QString addressedBookPath(const QString& bookPath);

// What a resource address asks for: the book's path (decoded) and the resource's name, the last
// segment of the path, without query or fragment. Nothing for an address of another scheme or one
// without a "/" in its path.
struct ResourceRequest {
    QString bookPath;
    QString name;
};
std::optional<ResourceRequest> readResourceAddress(const QUrl& url);

// The address a page may hand to the desktop's programs, for one it asks for: a web or mail address,
// nothing else (a look-alike such as "httpx:" included). A mail address loses the parameters with
// which mail programs attach a local file to the new letter ("attach", "attachment").
std::optional<QUrl> desktopAddress(const QUrl& url);
// The kinds of picture the page engine draws, told by the file's first bytes whatever its name: the
// book serves a picture with the type its bytes say, and the engine draws it by that.
enum class PictureFormat { None, Jpeg, Png, Gif, WebP, Bmp, Icon, Svg };
// The first kilobyte of a file is enough to tell.
PictureFormat pictureFormat(QByteArrayView head);
// The type the book serves a resource with: a picture's own, else a page's ("text/html").
QByteArray resourceContentType(QByteArrayView bytes);

} // namespace kvq::pagerules
