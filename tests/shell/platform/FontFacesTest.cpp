// The faces the shell asks for by name are the ones drawn, in the windows and in a page: the
// Tahoma-compatible face of the install step, which the system's font configuration does not
// find by itself. Runs as the shell starts: the faces registered before the application exists.

#include "core/platform/ShellFolders.h"
#include "shell/platform/WebEngineSetup.h"
#include "shell/widgets/ControlBuilders.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QRawFont>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

using namespace kvq;

namespace {
const QString sample = QStringLiteral("Пользователь Kavquill: Ёлочка");
} // namespace

class FontFacesTest : public QObject {
    Q_OBJECT
public:
    explicit FontFacesTest(QString faces) : m_faces(std::move(faces)) {}

private slots:
    void initTestCase();
    void windowsDrawTheFaceAskedFor_data();
    void windowsDrawTheFaceAskedFor();
    void pagesDrawTheFaceAskedFor_data();
    void pagesDrawTheFaceAskedFor();

private:
    QString m_faces;
};

void FontFacesTest::initTestCase()
{
    QVERIFY2(!m_faces.isEmpty(), "the install step's Tahoma-compatible face is missing (fonts-wine)");
}

void FontFacesTest::windowsDrawTheFaceAskedFor_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("bold");
    QTest::newRow("Tahoma") << "Tahoma" << false;
    QTest::newRow("Tahoma bold") << "Tahoma" << true;
    QTest::newRow("Verdana, missing, in Tahoma") << "Verdana" << false;
    QTest::newRow("MS Sans Serif, missing, in Tahoma") << "MS Sans Serif" << false;
}

// The face of the glyphs a label draws, not only the name it was given.
void FontFacesTest::windowsDrawTheFaceAskedFor()
{
    QFETCH(QString, family);
    QFETCH(bool, bold);
    QLabel label(sample);
    label.setFont(controls::face(family, 11, bold));
    const QRawFont drawn = QRawFont::fromFont(label.font());
    QCOMPARE(drawn.familyName().toLower(), QStringLiteral("tahoma"));
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(11);
    tahoma.setBold(bold);
    QCOMPARE(QFontMetricsF(label.font()).horizontalAdvance(sample),
             QFontMetricsF(tahoma).horizontalAdvance(sample));

    QCOMPARE(QFontInfo(label.font()).bold(), bold);
    QVERIFY(drawn.supportsCharacter(QChar(u'Ё')));
}

void FontFacesTest::pagesDrawTheFaceAskedFor_data()
{
    QTest::addColumn<QString>("family");
    QTest::newRow("Tahoma") << "Tahoma";
    QTest::newRow("Verdana, missing, in Tahoma") << "Verdana";
    QTest::newRow("MS Sans Serif, missing, in Tahoma") << "'MS Sans Serif'";
}

// The engine reads the font configuration itself: the width of a line drawn in the face asked for
// is Tahoma's, and far from DejaVu Sans's.
void FontFacesTest::pagesDrawTheFaceAskedFor()
{
    QFETCH(QString, family);
    QWebEngineView view;
    view.resize(1200, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    bool loaded = false;
    connect(view.page(), &QWebEnginePage::loadFinished, this, [&](bool ok) { loaded = ok; });
    view.setHtml(
        QStringLiteral("<html><body><span id=\"line\" style=\"font: 40px %1; white-space: pre\">%2</span>"
                       "</body></html>")
            .arg(family, sample));
    QTRY_VERIFY_WITH_TIMEOUT(loaded, 20000);
    double width = -1;
    view.page()->runJavaScript(
        QStringLiteral("document.getElementById('line').getBoundingClientRect().width"),
        [&](const QVariant& result) { width = result.toDouble(); });
    QTRY_VERIFY_WITH_TIMEOUT(width >= 0, 20000);

    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(40);
    QFont dejaVu(QStringLiteral("DejaVu Sans"));
    dejaVu.setPixelSize(40);
    const double tahomaWidth = QFontMetricsF(tahoma).horizontalAdvance(sample);
    const double dejaVuWidth = QFontMetricsF(dejaVu).horizontalAdvance(sample);
    QVERIFY2(dejaVuWidth - tahomaWidth > 30, "the two faces must tell apart");
    QVERIFY2(qAbs(width - tahomaWidth) < 6, qPrintable(QStringLiteral("page %1, Tahoma %2, DejaVu Sans %3")
                                                           .arg(width)
                                                           .arg(tahomaWidth)
                                                           .arg(dejaVuWidth)));
}

int main(int argc, char** argv)
{
    platform::prepareWebEngine();
    const QString faces = platform::registerFontFaces(platform::shellDataFolder());
    QApplication app(argc, argv);
    platform::setUpFonts();
    FontFacesTest test(faces);
    return QTest::qExec(&test, argc, argv);
}

#include "FontFacesTest.moc"
