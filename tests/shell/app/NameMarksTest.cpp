// The reader's name drawn whole wherever the shell's own windows draw it: the marks of Ё and Й stand
// above the capital's top, and a label that cuts its line box to the face's ascent, or a face without
// the letter, loses them while the text itself stays right. What is judged is the screen: the window
// grabbed round each label, its ink rows against the same text drawn freely in the label's face.

#include "shell/app/BookCommands.h"
#include "shell/app/Shell.h"
#include "shell/app/ShellApplication.h"
#include "shell/windows/GreetingWindow.h"
#include "shell/windows/MainWindow.h"
#include "support/BookFixture.h"
#include "support/ShellTestApplication.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QRawFont>
#include <QTest>
#include <map>
#include <optional>

using namespace kvq;

namespace {

// The rows that hold ink, from the first to the last; ink is any pixel far from the commonest colour
// of the picture, which is the background the text stands on.
struct InkRows {
    int top = -1;
    int bottom = -1;
    int height() const { return top < 0 ? 0 : bottom - top + 1; }
};

InkRows inkRows(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb background = 0;
    int most = -1;
    for (const auto& [colour, count] : counts) {
        if (count > most) {
            most = count;
            background = colour;
        }
    }
    auto far = [background](QRgb colour) {
        return qAbs(qRed(colour) - qRed(background)) + qAbs(qGreen(colour) - qGreen(background)) +
                   qAbs(qBlue(colour) - qBlue(background)) >
               96;
    };
    InkRows rows;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (far(image.pixel(x, y))) {
                if (rows.top < 0)
                    rows.top = y;
                rows.bottom = y;
                break;
            }
        }
    }
    return rows;
}

// The text drawn in the face with room all round: what the face itself gives the line.
InkRows freelyDrawn(const QString& text, const QFont& face)
{
    const QFontMetrics metrics(face);
    const int margin = metrics.height() * 2;
    QImage image(metrics.horizontalAdvance(text) + 2 * margin, metrics.height() + 2 * margin,
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(face);
    painter.setPen(Qt::black);
    painter.drawText(margin, margin + metrics.ascent(), text);
    painter.end();
    return inkRows(image);
}

// The label as the screen shows it: its window grabbed over the label's place, so that what the
// label cuts off, or what covers it, is missing from the picture.
QImage onScreen(const QLabel& label)
{
    QWidget* window = label.window();
    return window->grab(QRect(label.mapTo(window, QPoint(0, 0)), label.size())).toImage();
}

// The name with the marks of its letters taken off.
QString withoutMarks(QString text)
{
    return text.replace(u'Ё', u'Е').replace(u'ё', u'е').replace(u'Й', u'И').replace(u'й', u'и');
}

} // namespace

class NameMarksTest : public QObject {
    Q_OBJECT
public:
    explicit NameMarksTest(ShellApplication& app) : m_app(app) {}

private slots:
    void initTestCase();
    void marksOnTheScreen_data();
    void marksOnTheScreen();

private:
    ShellApplication& m_app;
    std::unique_ptr<test::EditionCopy> m_edition;
    std::unique_ptr<test::BookFixture> m_book;
};

void NameMarksTest::initTestCase()
{
    m_edition = std::make_unique<test::EditionCopy>(QStringLiteral("minimal"));
    // The name opens each text, so a long name's start stays in view however the label cuts it.
    m_edition->write(QStringLiteral("settings.ini"),
                     QStringLiteral("[Ebook]\r\nMedia=1\r\nKindMedia=Текст\r\nMultText=<KvqUser>, привет\r\n"
                                    "[Info]\r\nProektName=<KvqUser>: книга\r\n"));
    m_edition->write(
        QStringLiteral("advblock.ini"),
        QStringLiteral("[Rebrand]\r\nZagolovok=<KvqUser>, привет\r\nString1=<KvqUser>, строка\r\n"
                       "String2=строка\r\nTextLink=ссылка\r\nBrandLink=https://example.invalid/\r\n"));
    m_book = std::make_unique<test::BookFixture>(m_edition->path());
}

void NameMarksTest::marksOnTheScreen_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("capitalMarks"); // a capital with marks, which rise above the capitals' top
    QTest::newRow("Ё in both words") << QStringLiteral("Алёна Ёлкина") << true;
    QTest::newRow("Й first") << QStringLiteral("Йоханн Йыги") << true;
    QTest::newRow("Ъ and Ы, no marks") << QStringLiteral("ЪЫЬ Съедин") << false;
    QTest::newRow("small letters with marks only") << QStringLiteral("ёлка йод") << false;
    QTest::newRow("all capitals") << QStringLiteral("ЁЖИК ЙЁЛЬ") << true;
    QTest::newRow("long, cut by its labels")
        << QStringLiteral("Ёлизавета-Йоланта Ёршова-Йорданская Ёнг") << true;
}

void NameMarksTest::marksOnTheScreen()
{
    QFETCH(QString, name);
    QFETCH(bool, capitalMarks);
    test::storeReaderName(name);
    Shell shell(m_app, m_book->path());
    MainWindow& form = shell.mainWindow();
    shell.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    shell.commands().openGreeting();
    GreetingWindow& greeting = shell.greetingWindow();
    QVERIFY(QTest::qWaitForWindowExposed(&greeting));

    const std::pair<const char*, const QLabel*> places[] = {
        {"title", form.findChild<QLabel*>(QStringLiteral("proektname"))},
        {"name label", form.findChild<QLabel*>(QStringLiteral("userlabel"))},
        {"advert heading", form.findChild<QLabel*>(QStringLiteral("rebr1"))},
        {"advert line", form.findChild<QLabel*>(QStringLiteral("rebr2"))},
        {"greeting's caption", greeting.caption()},
    };
    for (const auto& [place, label] : places) {
        QVERIFY2(label && label->isVisible(), place);
        // A label the keyboard reaches is judged as it is after the reader came to it.
        if (label->focusPolicy() != Qt::NoFocus) {
            label->window()->activateWindow();
            const_cast<QLabel*>(label)->setFocus(Qt::OtherFocusReason);
            QTRY_VERIFY2(label->hasFocus(), place);
        }
        const QString shown = label->text();
        // The name opens the text, whole or cut with "…".
        const QString start = shown.section(u'…', 0, 0).left(name.size());
        QVERIFY2(!start.isEmpty() && name.startsWith(start), qPrintable(shown));
        // The face drawn has every letter of the name: no other face stands in for one.
        const QRawFont drawn = QRawFont::fromFont(label->font());
        for (QChar letter : name)
            QVERIFY2(letter.isSpace() || drawn.supportsCharacter(letter),
                     qPrintable(QStringLiteral("%1: %2 lacks %3").arg(place, drawn.familyName(), letter)));

        const InkRows free = freelyDrawn(shown, label->font());
        if (capitalMarks) {
            // The face puts the marks above the capitals' top...
            const InkRows bare = freelyDrawn(withoutMarks(shown), label->font());
            QVERIFY2(free.top < bare.top - 1,
                     qPrintable(QStringLiteral("%1: marks from row %2, capitals from %3")
                                    .arg(place)
                                    .arg(free.top)
                                    .arg(bare.top)));
        }
        // ...and the screen shows every row of the line the face draws, the marks' among them.
        const QImage screen = onScreen(*label);
        const InkRows seen = inkRows(screen);
        if (seen.height() < free.height()) {
            const QString file = QDir::temp().filePath(
                QStringLiteral("name-marks-%1.png").arg(QString::fromLatin1(place).replace(u' ', u'-')));
            screen.save(file);
            QFAIL(qPrintable(QStringLiteral("%1: \"%2\" shows %3 rows of ink, the face draws %4 (%5)")
                                 .arg(place, shown)
                                 .arg(seen.height())
                                 .arg(free.height())
                                 .arg(file)));
        }
    }
    greeting.close();
    form.close();
}

int main(int argc, char** argv)
{
    test::ShellTestApplication shell(argc, argv, {.shellFontFaces = true});
    NameMarksTest test(shell.app());
    return QTest::qExec(&test, argc, argv);
}

#include "NameMarksTest.moc"
