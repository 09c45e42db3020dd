// The button page: its form, the fills from an image, the factory state, the model's
// picture and markers, the profile box and the texts of each language.
#include "DeviceLinkFixture.h"
#include "common/MacroSetting.h"
#include "common/AppPaths.h"
#include "device/ButtonRecords.h"
#include "device/DeviceCache.h"
#include "device/MacroNames.h"
#include "device/SensorHeader.h"
#include "pages/buttons/Buttoninterface.h"
#include "pages/buttons/SelectorTable.h"
#include "shell/ChoiceTiles.h"
#include "ui_Buttoninterface.h"

#include <QComboBox>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

using namespace linktest;

namespace {

// Every widget of the form: object name, class, parent (a scroll area's contents count as
// the scroll area's child).
const char* const FormObjects[] = {
        "MainWindow QFrame Buttoninterface; label QLabel MainWindow; widget QWidget MainWindow;"
        "Number1 QToolButton widget; Number2 QToolButton widget; Number3 QToolButton widget;"
        "Number4 QToolButton widget; Number5 QToolButton widget; Number6 QToolButton widget;"
        "Number7 QToolButton widget; Number8 QToolButton widget; OutputData QToolButton MainWindow;"
        "ImportData QToolButton MainWindow; groupBox QGroupBox MainWindow; groupBox_4 QGroupBox groupBox;"
        "stackedWidget_2 QStackedWidget groupBox_4; page_3 QWidget stackedWidget_2;"
        "scrollArea_3 QScrollArea page_3; scrollAreaWidgetContents_3 QWidget scrollArea_3;"
        "Player QToolButton scrollAreaWidgetContents_3; StartPause_2 QToolButton scrollAreaWidgetContents_3;"
        "BackMusic_2 QToolButton scrollAreaWidgetContents_3;"
        "TopMusic_2 QToolButton scrollAreaWidgetContents_3; Mute QToolButton scrollAreaWidgetContents_3;"
        "VolumeUp QToolButton scrollAreaWidgetContents_3; VolumeDown QToolButton scrollAreaWidgetContents_3;"
        "VolumeDown_4 QToolButton scrollAreaWidgetContents_3;"
        "VolumeDown_5 QToolButton scrollAreaWidgetContents_3;"
        "VolumeDown_6 QToolButton scrollAreaWidgetContents_3;"
        "VolumeDown_3 QToolButton scrollAreaWidgetContents_3;"
        "VolumeDown_8 QToolButton scrollAreaWidgetContents_3;"
        "VolumeDown_9 QToolButton scrollAreaWidgetContents_3;"
        "VolumeDown_7 QToolButton scrollAreaWidgetContents_3;"
        "VolumeDown_10 QToolButton scrollAreaWidgetContents_3;"
        "VolumeDown_12 QToolButton scrollAreaWidgetContents_3;"
        "VolumeDown_13 QToolButton scrollAreaWidgetContents_3;"
        "VolumeDown_11 QToolButton scrollAreaWidgetContents_3; page_5 QWidget stackedWidget_2;"
        "scrollArea_7 QScrollArea page_5; scrollAreaWidgetContents_7 QWidget scrollArea_7;"
        "page_6 QWidget stackedWidget_2; scrollArea_8 QScrollArea page_6;"
        "scrollAreaWidgetContents_8 QWidget scrollArea_8; VolumeUp_4 QToolButton scrollAreaWidgetContents_8;"
        "VolumeUp_5 QToolButton scrollAreaWidgetContents_8;"
        "VolumeUp_6 QToolButton scrollAreaWidgetContents_8;"
        "VolumeUp_7 QToolButton scrollAreaWidgetContents_8; page_8 QWidget stackedWidget_2;"
        "scrollArea_10 QScrollArea page_8; scrollAreaWidgetContents_10 QWidget scrollArea_10;"
        "VolumeUp_11 QToolButton scrollAreaWidgetContents_10;"
        "VolumeUp_12 QToolButton scrollAreaWidgetContents_10;"
        "VolumeUp_13 QToolButton scrollAreaWidgetContents_10;"
        "VolumeUp_16 QToolButton scrollAreaWidgetContents_10;"
        "VolumeUp_15 QToolButton scrollAreaWidgetContents_10;"
        "VolumeUp_19 QToolButton scrollAreaWidgetContents_10;"
        "VolumeUp_20 QToolButton scrollAreaWidgetContents_10;"
        "VolumeUp_22 QToolButton scrollAreaWidgetContents_10;"
        "VolumeUp_18 QToolButton scrollAreaWidgetContents_10;"
        "VolumeUp_24 QToolButton scrollAreaWidgetContents_10;"
        "VolumeUp_23 QToolButton scrollAreaWidgetContents_10;"
        "VolumeUp_21 QToolButton scrollAreaWidgetContents_10; page_9 QWidget stackedWidget_2;"
        "groupBox_2 QGroupBox page_9; label_3 QLabel groupBox_2; DebunceButton DebounceTime groupBox_2;"
        "page_4 QWidget stackedWidget_2; scrollArea_6 QScrollArea page_4;"
        "scrollAreaWidgetContents_6 QWidget scrollArea_6; VolumeUp_2 QToolButton scrollAreaWidgetContents_6;"
        "VolumeDown_2 QToolButton scrollAreaWidgetContents_6; page_7 QWidget stackedWidget_2;"
        "scrollArea_9 QScrollArea page_7; scrollAreaWidgetContents_9 QWidget scrollArea_9;"
        "VolumeUp_8 QToolButton scrollAreaWidgetContents_9;"
        "VolumeUp_9 QToolButton scrollAreaWidgetContents_9;"
        "VolumeUp_10 QToolButton scrollAreaWidgetContents_9; page_10 QWidget stackedWidget_2;"
        "scrollArea_12 QScrollArea page_10; scrollAreaWidgetContents_12 QWidget scrollArea_12;"
        "VolumeUp_14 QToolButton scrollAreaWidgetContents_12;"
        "VolumeDown_14 QToolButton scrollAreaWidgetContents_12; scrollArea_11 QScrollArea groupBox;"
        "scrollAreaWidgetContents_11 QWidget scrollArea_11; label_14 QLabel scrollAreaWidgetContents_11;"
        "FireKey QToolButton scrollAreaWidgetContents_11; label_9 QLabel scrollAreaWidgetContents_11;"
        "RightKey QToolButton scrollAreaWidgetContents_11; label_15 QLabel scrollAreaWidgetContents_11;"
        "BackKey QToolButton scrollAreaWidgetContents_11; label_11 QLabel scrollAreaWidgetContents_11;"
        "StartPause QToolButton scrollAreaWidgetContents_11; label_12 QLabel scrollAreaWidgetContents_11;"
        "TopMusic QToolButton scrollAreaWidgetContents_11; label_13 QLabel scrollAreaWidgetContents_11;"
        "BackMusic QToolButton scrollAreaWidgetContents_11; label_16 QLabel scrollAreaWidgetContents_11;"
        "Button7 QToolButton scrollAreaWidgetContents_11; label_17 QLabel scrollAreaWidgetContents_11;"
        "Button8 QToolButton scrollAreaWidgetContents_11; stackedWidget QStackedWidget groupBox;"
        "page QWidget stackedWidget; page_2 QWidget stackedWidget; scrollArea_4 QScrollArea page_2;"
        "scrollAreaWidgetContents_4 QWidget scrollArea_4; LeftKey_3 QToolButton scrollAreaWidgetContents_4;"
        "RightKey_3 QToolButton scrollAreaWidgetContents_4; MidKey QToolButton scrollAreaWidgetContents_4;"
        "BackKey_2 QToolButton scrollAreaWidgetContents_4; ForWardKey QToolButton scrollAreaWidgetContents_4;"
        "DPI_2 QToolButton scrollAreaWidgetContents_4; DPI_3 QToolButton scrollAreaWidgetContents_4;"
        "DPI_6 MyToolButton scrollAreaWidgetContents_4; DPI_8 MyToolButton scrollAreaWidgetContents_4;"
        "DPI_5 QToolButton scrollAreaWidgetContents_4; DPI_13 QToolButton scrollAreaWidgetContents_4;"
        "DPI_11 QToolButton scrollAreaWidgetContents_4; DPI_4 QToolButton scrollAreaWidgetContents_4;"
        "DPI_9 QToolButton scrollAreaWidgetContents_4; DPI_7 QToolButton scrollAreaWidgetContents_4;"
        "DPI_12 QToolButton scrollAreaWidgetContents_4; DPI_10 QToolButton scrollAreaWidgetContents_4;"
        "ProjectChoose MyConmboBox MainWindow; Reset QToolButton MainWindow;"
};

// Returns the name of the widget's parent, skipping the viewport that QScrollArea puts between
// itself and its contents. That lets FormObjects name the scroll area itself. For example,
// scrollAreaWidgetContents_3 sits in a viewport named qt_scrollarea_viewport, whose parent is
// scrollArea_3, so "scrollArea_3" is returned. A widget without a parent gives an empty string.
QString logicalParent(const QWidget* widget)
{
    const QWidget* parent = widget->parentWidget();
    // Only one level is skipped, which is enough because a viewport's own parent is always the
    // scroll area.
    if (parent && parent->objectName() == QLatin1String("qt_scrollarea_viewport"))
        parent = parent->parentWidget();
    return parent ? parent->objectName() : QString();
}

// Lists the pages of a stack in index order, so a test can pin both which pages a stack holds and
// the order the form gives them.
QStringList pageOrder(const QStackedWidget* stack)
{
    QStringList names;
    for (int i = 0; i < stack->count(); ++i)
        names << stack->widget(i)->objectName();
    return names;
}

// The catalogue of the tests: model 1 with its sensor and key count; a second group with
// "KeyNumber" as given.
void writeButtonCatalogue(const TestEnv& env, const QByteArray& keyNumberLine = "KeyNumber=8\n")
{
    // The sensor line and the caller's key-number text go into the first group and the colours
    // into the second. constructorStartState expects the colour line "1, 2, 3" back as "1,2,3".
    // Callers that pass their own "Sensor=" line after "KeyNumber" put a second sensor line into
    // the same group.
    writeCatalogue(env, "Sensor=" + testcatalogue::encoded({QStringLiteral("3311")}) + "\n" + keyNumberLine,
                   "ButtonColor=1, 2, 3\nLabelColor=4, 5, 6\n");
}

// Starts from a value-initialised image, so every device key not listed keeps an all-zero binding.
// A repeated key index takes the last pair given.
FlashDataMap imageWithBindings(std::initializer_list<std::pair<int, ButtonBinding>> bindings)
{
    FlashDataMap image{};
    for (const auto& b : bindings)
        image.buttons[b.first] = b.second;
    return image;
}

// Points along a polyline, `step` pixels apart.
QVector<QPointF> pointsAlong(const QPolygonF& line, qreal step)
{
    // Each leg yields count + 1 evenly spaced points, both ends included, so inner vertices appear
    // twice. For example, a 5.5 px leg with step 1 gives count 5 and six points 1.1 px apart. A
    // polygon of fewer than two points yields an empty list.
    QVector<QPointF> list;
    for (int i = 0; i + 1 < line.size(); ++i) {
        const QLineF leg(line.at(i), line.at(i + 1));
        // qMax keeps a leg shorter than one step at one interval, so its two end points are still
        // sampled.
        const int count = qMax(1, int(leg.length() / step));
        for (int n = 0; n <= count; ++n)
            list << leg.pointAt(qreal(n) / count);
    }
    return list;
}

// Projects p onto the segment and clamps the projection into the segment before measuring. For
// example, with a=(0,0), b=(10,0) and p=(15,3), t = 150/100 = 1.5 is clamped to 1, so the distance
// is to (10,0), about 5.83.
qreal pointToSegment(QPointF p, QPointF a, QPointF b)
{
    const QPointF ab = b - a;
    const qreal length2 = QPointF::dotProduct(ab, ab);
    // A zero-length segment has no direction, so t is fixed at 0 and the distance is the distance
    // to a.
    const qreal t = length2 > 0 ? qBound(0.0, QPointF::dotProduct(p - a, ab) / length2, 1.0) : 0.0;
    return QLineF(p, a + ab * t).length();
}

// Takes the smallest distance from p to any leg of the polyline.
qreal distanceTo(const QPolygonF& line, QPointF p)
{
    // With fewer than two points no leg exists and the maximum qreal is returned, so every "at
    // least" check against such a line passes.
    qreal best = std::numeric_limits<qreal>::max();
    for (int i = 0; i + 1 < line.size(); ++i)
        best = std::min(best, pointToSegment(p, line.at(i), line.at(i + 1)));
    return best;
}

// The circle a marker shows: its plate, 2 px inside the button, with its ring.
qreal circleRadius(const QRectF& marker)
{
    // A 38 px marker, the size the form gives Number6, has a radius of 18.
    return marker.width() / 2 - 1;
}

// How far a line's end keeps from the other lines and from the markers.
constexpr qreal EndGap = 9;

// The shortest distance between two polylines; 0 where they cross.
qreal polylineDistance(const QPolygonF& one, const QPolygonF& two)
{
    // Turns a polyline into its legs; a closing leg is not added.
    const auto legs = [](const QPolygonF& line) {
        QVector<QLineF> list;
        for (int i = 0; i + 1 < line.size(); ++i)
            list << QLineF(line.at(i), line.at(i + 1));
        return list;
    };
    qreal best = std::numeric_limits<qreal>::max();
    for (const QLineF& a : legs(one))
        for (const QLineF& b : legs(two)) {
            // Legs that cross within both segments touch, so the answer is 0 at once.
            if (a.intersects(b, nullptr) == QLineF::BoundedIntersection)
                return 0;
            // Two segments that do not cross are closest at an end point of one of them, so these
            // four end-point distances cover every case.
            best = std::min({best, pointToSegment(a.p1(), b.p1(), b.p2()), pointToSegment(a.p2(), b.p1(), b.p2()),
                pointToSegment(b.p1(), a.p1(), a.p2()), pointToSegment(b.p2(), a.p1(), a.p2())});
        }
    return best;
}

}  // namespace

// The tests build Buttoninterface pages against one staged program folder. Each test starts from
// the state that init restores.
class ButtonPageTest : public QObject {
    Q_OBJECT

private:
    // Created once in initTestCase and released in cleanupTestCase; every test writes its
    // catalogue, header and language files into this folder.
    std::unique_ptr<TestEnv> m_env;

    // Looks up any button of the page by object name. Tests compare a selector's text with the
    // text of the function button it should copy, so they hold in every language.
    QString text(Buttoninterface& page, const char* name)
    {
        return page.findChild<QAbstractButton*>(QString::fromLatin1(name))->text();
    }

private slots:
    // One program folder for all tests: staging the pictures is the slow part.
    void initTestCase()
    {
        // The environment is built before the settings are reloaded and before any page is
        // constructed.
        m_env = std::make_unique<TestEnv>();
        m_env->stageShippedData();
        MacroSetting::reload();
    }

    void cleanupTestCase()
    {
        // Releasing the environment at the end of the run ends the folder all tests shared.
        m_env.reset();
    }

    void init()
    {
        // Back to the shipped files a test may have changed.
        QStringList shipped{QStringLiteral("driver_sensor.h")};
        // Every file of the build's Language folder is collected, so language files that a test
        // removed or overwrote come back too.
        for (const QString& file : QDir(QStringLiteral(KAVRO_OUTPUT_DIR "/Language")).entryList(QDir::Files))
            shipped << QStringLiteral("Language/") + file;
        for (const QString& file : shipped) {
            // QFile::copy does not overwrite an existing file, so the old copy is removed first.
            QFile::remove(m_env->programDir() + QLatin1Char('/') + file);
            QFile::copy(QStringLiteral(KAVRO_OUTPUT_DIR "/") + file, m_env->programDir() + QLatin1Char('/') + file);
        }
        // Clearing the device cache makes sure no cache file from an earlier test feeds a language
        // change.
        QDir(DeviceCacheFolder()).removeRecursively();
        // The standard catalogue: sensor 3311 and eight keys. Tests that need another sensor or
        // key count write their own.
        writeButtonCatalogue(*m_env);
        // Language 0 is the English one the tests expect at construction. languageFontAndTexts
        // sets other indices.
        MacroSetting::instance()->setValue(QStringLiteral("Language"), QStringLiteral("Language"), QStringLiteral("0"));
        // The header was just copied back, so reading it again drops any defines a test such as
        // headerDefinesServeTheDpiLock wrote.
        LoadSensorHeader();
        resetFlags();
        // A default record with model index 0 and chosen model 1. Tests that change ChosenModelId
        // rely on this reset.
        DeviceAllInfo record;
        record.modelIndex = 0;
        SetCurrentDeviceRecord(record);
        ChosenModelId = 1;
    }

    // Names, classes and parents as the page's code and the language file rely on them.
    void formHoldsEveryObject()
    {
        // The generated form is set up on a bare widget, without the page's constructor, so this
        // checks the form as it is before any code changes it.
        QWidget host;
        Ui::Buttoninterface ui;
        ui.setupUi(&host);
        QCOMPARE(host.objectName(), QStringLiteral("Buttoninterface"));
        QCOMPARE(host.size(), QSize(883, 630));
        int count = 0;
        for (const char* row : FormObjects) {
            // Each row holds several ";"-ended entries. SkipEmptyParts drops the empty piece after
            // the last semicolon.
            for (const QString& entry : QString::fromLatin1(row).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                // simplified() collapses the spaces left between entries into single spaces, so
                // every entry splits into exactly name, class and parent.
                const QStringList parts = entry.simplified().split(QLatin1Char(' '));
                QCOMPARE(parts.size(), 3);
                auto* widget = host.findChild<QWidget*>(parts.at(0));
                QVERIFY2(widget, qPrintable(parts.at(0)));
                QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), parts.at(1));
                // The top entry names the host's class as its parent. That maps to the host's
                // object name, which was checked just above.
                const QString parent = parts.at(2) == QLatin1String("Buttoninterface") ? host.objectName() : parts.at(2);
                QCOMPARE(logicalParent(widget), parent);
                ++count;
            }
        }
        // Fixes how many entries were checked, so an entry dropped from FormObjects fails here
        // instead of quietly shrinking the check.
        QCOMPARE(count, 124);
        QCOMPARE(pageOrder(ui.stackedWidget), (QStringList{"page", "page_2"}));
        // The function pages are not stored in the order of their numbers. The page code's indices
        // follow this order.
        QCOMPARE(pageOrder(ui.stackedWidget_2),
                 (QStringList{"page_3", "page_5", "page_6", "page_8", "page_9", "page_4", "page_7", "page_10"}));
        // The form ends on these pages, before any slot is connected.
        QCOMPARE(ui.stackedWidget->currentWidget(), ui.page_2);
        QCOMPARE(ui.stackedWidget_2->currentWidget(), ui.page_7);
        // Created later, the function-type list lies above the key list it overlaps.
        const QObjectList& siblings = ui.groupBox->children();
        // Qt paints siblings in child order, so the later stackedWidget is drawn above
        // scrollArea_11.
        QVERIFY(siblings.indexOf(ui.stackedWidget) > siblings.indexOf(ui.scrollArea_11));
        QVERIFY(!ui.FireKey->isChecked());
        QCOMPARE(ui.FireKey->geometry(), QRect(30, 5, 262, 26));
        QCOMPARE(ui.TopMusic->geometry(), QRect(30, 144, 262, 26));
        QCOMPARE(ui.DebunceButton->parentWidget(), ui.groupBox_2);
        QCOMPARE(ui.Number6->geometry(), QRect(304, 145, 38, 38));
    }

    void constructorStartState()
    {
        // The constructor moves both stacks away from the pages the form ended on: to "page" and
        // to "page_9".
        Buttoninterface page;
        auto* ui = page.findChild<QStackedWidget*>(QStringLiteral("stackedWidget"));
        auto* functions = page.findChild<QStackedWidget*>(QStringLiteral("stackedWidget_2"));
        QCOMPARE(ui->currentWidget()->objectName(), QStringLiteral("page"));
        QCOMPARE(functions->currentWidget()->objectName(), QStringLiteral("page_9"));
        page.show();
        // These widgets belong to keys that the standard eight-key model hides from the start.
        for (const char* hidden : {"Number8", "Button8", "label_17", "DPI_3", "VolumeUp_4", "VolumeUp_5", "VolumeUp_6"})
            QVERIFY2(page.findChild<QWidget*>(QString::fromLatin1(hidden))->isHidden(), hidden);
        // No binding is known until a fill arrives, so the binding vectors start empty.
        QVERIFY(page.BindingType.isEmpty());
        // The picture path is built from the program folder that initTestCase staged.
        QCOMPARE(page.PicturePath, m_env->programDir() + QStringLiteral("/Picture/Buttoninterface/"));
        QVERIFY(QFileInfo(page.MainPageFolder).isDir());
        // The colour line "1, 2, 3" of the catalogue comes back without spaces.
        QCOMPARE(page.ButtonColorText, QStringLiteral("1,2,3"));
        // The English section is loaded at construction.
        QCOMPARE(text(page, "DPI_5"), QStringLiteral("Disable"));
        QCOMPARE(page.MacroPrefixText, QStringLiteral("Macro_"));
    }

    // The page lies on the frame's own background: its outer frame draws no light edge.
    void pageDrawsNoEdgeOfItsOwn()
    {
        Buttoninterface page;
        // The form's own size, so the samples fall where the form places no control.
        page.resize(883, 630);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        auto* frame = page.findChild<QFrame*>(QStringLiteral("MainWindow"));
        const QImage image = frame->grab().toImage();
        // Left edge and top edge, well away from every control, against the pixels just inside.
        for (const QPoint& inside : {QPoint(3, image.height() / 2), QPoint(image.width() / 2, 3)}) {
            // For the left sample (x = 3) the edge pixel is x = 0 on the same row; for the top
            // sample (y = 3) it is y = 0 in the same column.
            const QPoint edge(inside.x() == 3 ? 0 : inside.x(), inside.y() == 3 ? 0 : inside.y());
            // Equal pixels mean the frame draws nothing of its own on that edge.
            QCOMPARE(image.pixelColor(edge), image.pixelColor(inside));
        }
    }

    // The lower box shows its whole outline: no key list, scroll bar or function list draws over
    // a pixel of it (the box alone, its children hidden, is the reference).
    void lowerBoxShowsItsWholeEdge()
    {
        Buttoninterface page;
        page.resize(883, 630);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        auto* box = page.findChild<QGroupBox*>(QStringLiteral("groupBox"));
        const QImage shot = box->grab().toImage();
        // Only direct children are hidden; hiding them hides everything beneath them as well.
        const QList<QWidget*> children = box->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        QList<QWidget*> shown;
        for (QWidget* child : children) {
            // Only visible children are hidden and remembered, so the restore shows no child that
            // was hidden before.
            if (child->isVisible()) {
                shown << child;
                child->hide();
            }
        }
        const QImage bare = box->grab().toImage();
        for (QWidget* child : shown)
            child->show();
        const int w = shot.width();
        const int h = shot.height();
        QList<QPoint> outline;
        // The top and bottom rows are taken in full and the side columns without their corners.
        // For a 4×3 image that gives 8 + 2 = 10 points, every border pixel exactly once.
        for (int x = 0; x < w; ++x)
            outline << QPoint(x, 0) << QPoint(x, h - 1);
        for (int y = 1; y < h - 1; ++y)
            outline << QPoint(0, y) << QPoint(w - 1, y);
        for (const QPoint& p : outline)
            QVERIFY2(shot.pixel(p) == bare.pixel(p), qPrintable(QStringLiteral("the edge at %1,%2 is covered").arg(p.x()).arg(p.y())));
    }

    // Every model's mouse picture, with the markers where the page puts them. Marker k's line
    // starts at the marker, is drawn in the picture, keeps clear of every other marker, line
    // and line end, and ends, on the drawn dot, inside the region of button k that the picture
    // generator wrote beside the pictures, as far from every marker's circle as from the other
    // lines' ends. No marker's circle lies on a button. The mouse's body there is the one
    // drawn, its front points up as on the model's tile, and it is not mirrored.
    void markerLinesAndMouseFront_data()
    {
        QTest::addColumn<int>("mid");
        // The row name shows the model id and the picture index that choicePictureNumber gives for
        // it, so a failure names both.
        for (int mid : {1, 2, 4, 5, 6, 10, 13, 14, 15, 19, 20})
            QTest::newRow(qPrintable(QStringLiteral("MID %1, picture %2").arg(mid).arg(choicePictureNumber(mid))))
                    << mid;
    }

    void markerLinesAndMouseFront()
    {
        QFETCH(int, mid);
        const QString folder = QStringLiteral(KAVRO_OUTPUT_DIR "/Picture/Buttoninterface/");
        // The generator's file is read from the build output. It holds one entry per picture, at
        // the picture's index.
        QFile file(folder + QStringLiteral("MouseButtons.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonArray pictures = QJsonDocument::fromJson(file.readAll()).array();
        // Each point is stored as a two-element [x, y] array.
        const auto points = [](const QJsonValue& value) {
            QPolygonF polygon;
            for (const QJsonValue& point : value.toArray())
                polygon << QPointF(point.toArray().at(0).toDouble(), point.toArray().at(1).toDouble());
            return polygon;
        };
        Buttoninterface page;
        const int picture = choicePictureNumber(mid);
        QVERIFY(picture >= 0 && picture < pictures.size());
        // The model is set before the picture is chosen, because the model decides which markers
        // show, as mouseIndexPlacesTheMarkers checks.
        ChosenModelId = mid;
        page.SlotMouseIndex(picture);
        QMap<int, QRectF> markers;
        for (int k = 1; k <= 8; ++k) {
            auto* marker = page.findChild<QToolButton*>(QStringLiteral("Number%1").arg(k));
            // The page is never shown, so visibility is judged relative to the page.
            if (marker->isVisibleTo(&page))
                markers.insert(k, QRectF(marker->geometry()));
        }
        const QJsonObject entry = pictures.at(picture).toObject();
        QCOMPARE(entry.value(QStringLiteral("picture")).toString(), QStringLiteral("mouse%1.png").arg(picture));
        const QImage image = QImage(folder + entry.value(QStringLiteral("picture")).toString())
                                     .convertToFormat(QImage::Format_ARGB32);
        // The picture has the size of the widget it is drawn on, so picture pixels, marker
        // geometry and the JSON points share one coordinate space.
        QCOMPARE(image.size(), page.findChild<QWidget*>(QStringLiteral("widget"))->size());

        QMap<int, QPolygonF> lines;
        QMap<int, QPolygonF> buttons;
        for (const QJsonValue& value : entry.value(QStringLiteral("markers")).toArray()) {
            const QJsonObject leader = value.toObject();
            const int k = leader.value(QStringLiteral("marker")).toInt();
            // A marker listed twice would let its second line replace the first unchecked.
            QVERIFY2(!lines.contains(k), qPrintable(QStringLiteral("marker %1 twice").arg(k)));
            lines.insert(k, points(leader.value(QStringLiteral("line"))));
            buttons.insert(k, points(leader.value(QStringLiteral("button"))));
        }
        QCOMPARE(lines.keys(), markers.keys());  // every marker shown has its line, and no other

        // A leader line passes this pixel or one next to it: the line's cyan, alone or over
        // the mouse.
        const auto lineAt = [&image](QPointF at) {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const QColor c = image.pixelColor(at.toPoint() + QPoint(dx, dy));
                    if (c.alpha() > 100 && c.blue() > 150 && c.blue() > c.red() + 100)
                        return true;
                }
            return false;
        };
        for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
            const int k = it.key();
            const QPolygonF& line = it.value();
            const QPolygonF& button = buttons.value(k);
            const QString where = QStringLiteral("marker %1").arg(k);
            QVERIFY2(line.size() >= 2 && button.size() >= 3, qPrintable(where));
            // The line must start within one pixel of its marker's centre.
            QVERIFY2(QLineF(line.first(), markers.value(k).center()).length() < 1, qPrintable(where));
            const QPointF end = line.last();
            QVERIFY2(button.containsPoint(end, Qt::OddEvenFill), qPrintable(where));
            // The dot at the line's end is drawn in the picture, and so is the line outside
            // its own marker up to the dot's rim.
            const QColor dot = image.pixelColor(end.toPoint());
            QVERIFY2(dot.blue() > 200 && dot.green() > 150 && dot.red() < 100, qPrintable(where));
            // Points inside the line's own marker, grown by one pixel, and points within 7 px of
            // the end (the dot) are not required to show line colour.
            const QRectF own = markers.value(k).adjusted(-1, -1, 1, 1);
            for (const QPointF& on : pointsAlong(line, 1.0))
                QVERIFY2(own.contains(on) || QLineF(on, end).length() < 7 || lineAt(on),
                    qPrintable(where + QStringLiteral(" not drawn at %1,%2").arg(on.x()).arg(on.y())));

            for (auto other = markers.cbegin(); other != markers.cend(); ++other) {
                // The gap is measured to the circle's rim: the centre distance minus the radius.
                // The line's own marker is included, so a line must also leave its own circle by
                // EndGap.
                QVERIFY2(QLineF(end, other.value().center()).length() - circleRadius(other.value()) >= EndGap,
                    qPrintable(where + QStringLiteral("'s end comes close to marker %1").arg(other.key())));
                if (other.key() == k)
                    continue;
                // Other markers are grown by 2 px, so a line that only grazes one fails too.
                const QRectF around = other.value().adjusted(-2, -2, 2, 2);
                for (const QPointF& on : pointsAlong(line, 1.0))
                    QVERIFY2(!around.contains(on),
                        qPrintable(where + QStringLiteral(" crosses marker %1").arg(other.key())));
            }
            for (auto other = lines.cbegin(); other != lines.cend(); ++other) {
                if (other.key() == k)
                    continue;
                const QString pair = where + QStringLiteral(" and line %1").arg(other.key());
                // The 4 px distance is taken between the whole polylines, and any crossing gives
                // 0.
                QVERIFY2(polylineDistance(line, other.value()) >= 4, qPrintable(pair + QStringLiteral(" come close")));
                QVERIFY2(distanceTo(line, other.value().last()) >= EndGap,
                    qPrintable(pair + QStringLiteral("'s end come close")));
            }
        }
        // A marker on a button would read as that button's.
        for (auto marker = markers.cbegin(); marker != markers.cend(); ++marker) {
            const QPointF centre = marker.value().center();
            for (auto button = buttons.cbegin(); button != buttons.cend(); ++button) {
                QPolygonF outline = button.value();
                // containsPoint closes the polygon implicitly, but distanceTo does not. Repeating
                // the first point adds the closing edge.
                outline << outline.first();
                // The centre must be outside the button and the circle must not reach its edge.
                // With radius 18, a centre exactly 18 px from the edge fails.
                QVERIFY2(!button.value().containsPoint(centre, Qt::OddEvenFill)
                             && distanceTo(outline, centre) > circleRadius(marker.value()),
                    qPrintable(QStringLiteral("marker %1 on button %2").arg(marker.key()).arg(button.key())));
            }
        }

        // The body outline is the mouse drawn: opaque well inside it, see-through well outside
        // (the thumb buttons stand out a little, the floor's light is faint).
        const QPolygonF body = points(entry.value(QStringLiteral("body")));
        QVERIFY(body.size() >= 8);
        // The picture is sampled every 3 px starting at 1. This keeps the scan cheap while still
        // covering the whole picture.
        for (int y = 1; y < image.height(); y += 3)
            for (int x = 1; x < image.width(); x += 3) {
                const QPointF at(x, y);
                // The 6 px band around the outline is skipped, where anti-aliased edges are
                // neither fully opaque nor fully clear.
                if (distanceTo(body, at) < 6)
                    continue;
                const bool opaque = image.pixelColor(x, y).alpha() == 255;
                bool onLine = false;
                for (const QPolygonF& line : lines)
                    onLine = onLine || distanceTo(line, at) < 6;
                // Near a leader line the line itself makes pixels opaque outside the body, so
                // those samples are skipped.
                if (!onLine)
                    QVERIFY2(opaque == body.containsPoint(at, Qt::OddEvenFill),
                        qPrintable(QStringLiteral("body outline at %1,%2").arg(x).arg(y)));
            }
        // The main buttons lie towards the front: from the body's middle they point up,
        // turned by at most 60 degrees. Seen from above, left button on the left, the thumb
        // buttons on the left side.
        const QPointF middle = body.boundingRect().center();
        // The direction from the body's bounding-box centre to the midpoint of buttons 1 and 2.
        const QPointF front = (buttons.value(1).boundingRect().center() + buttons.value(2).boundingRect().center()) / 2
                              - middle;
        // Screen y grows downwards, so "up" is -y. Requiring -y ≥ 0.5·|front| allows at most 60°
        // from straight up, since cos 60° = 0.5. For example, (0,-10) passes, but (10,-5) gives 5
        // < 5.59 and fails.
        QVERIFY2(-front.y() >= std::hypot(front.x(), front.y()) * 0.5,
            qPrintable(QStringLiteral("front points %1,%2").arg(front.x()).arg(front.y())));
        // (y, -x) turns a front of (0,-1) into (-1,0), which points to smaller x, the left of the
        // screen.
        const QPointF left(front.y(), -front.x());  // the front turned a quarter to the left
        // The dot product with the left vector: positive means the button's centre lies on the
        // left of the body's middle.
        const auto leftOf = [&](int k) {
            const QPointF d = buttons.value(k).boundingRect().center() - middle;
            return d.x() * left.x() + d.y() * left.y();
        };
        QVERIFY(leftOf(1) > leftOf(2));
        QVERIFY(leftOf(4) > 0 && leftOf(5) > 0);
    }

    // Every picture a style sheet of the page names is drawn by the build.
    void stylePicturesExist()
    {
        Buttoninterface page;
        // Picture 0 is chosen so the picture widget's sheet also names a picture.
        page.SlotMouseIndex(0);
        // Only double-quoted url("...") forms are collected.
        const QRegularExpression url(QStringLiteral("url\\(\"([^\"]+)\"\\)"));
        QSet<QString> files;
        QList<QWidget*> widgets = page.findChildren<QWidget*>();
        widgets << &page;  // the page's own sheet holds most pictures
        for (QWidget* widget : qAsConst(widgets)) {
            auto it = url.globalMatch(widget->styleSheet());
            while (it.hasNext())
                files.insert(it.next().captured(1));
        }
        // The lower bound keeps the check meaningful: a regex that matched nothing would otherwise
        // pass with an empty set.
        QVERIFY(files.size() >= 21);
        // All eleven mouse pictures are added, since the sheets name only the one currently shown.
        for (int k = 0; k <= 10; ++k)
            files.insert(page.PicturePath + QStringLiteral("mouse%1.png").arg(k));
        for (const QString& file : files)
            QVERIFY2(QFileInfo::exists(file), qPrintable(file));
        QCOMPARE(QImage(page.PicturePath + QStringLiteral("mouse4.png")).size(), QSize(432, 356));
    }

    void bindingTexts_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("code1");
        // Each row gives a selector index, a type and a first code, and names the function button
        // whose text the selector should copy.
        QTest::addColumn<QString>("source");  // empty: the selector keeps its text
        QTest::newRow("back on TopMusic") << 3 << 1 << 8 << "BackKey_2";
        QTest::newRow("no mouse button 3") << 3 << 1 << 3 << "";
        QTest::newRow("light cycle 3") << 6 << 8 << 3 << "VolumeUp_7";
        QTest::newRow("light cycle 4") << 6 << 8 << 4 << "VolumeUp_7";
        // Codes without a button of their own: the function list they belong to.
        QTest::newRow("light code 2") << 6 << 8 << 2 << "DPI_9";
        QTest::newRow("DPI code 9") << 4 << 2 << 9 << "DPI_7";
        QTest::newRow("scroll code 3") << 2 << 3 << 3 << "DPI_11";
        QTest::newRow("scroll code 0") << 2 << 11 << 0 << "DPI_13";
        QTest::newRow("no function") << 0 << 0 << 77 << "DPI_5";
        QTest::newRow("fire key") << 1 << 4 << 10 << "DPI_6";
        QTest::newRow("rate switch") << 5 << 7 << 0 << "DPI_2";
        QTest::newRow("profile switch") << 2 << 9 << 0 << "DPI_3";
        QTest::newRow("DPI down") << 4 << 2 << 3 << "VolumeUp_10";
        QTest::newRow("scroll right") << 2 << 3 << 2 << "VolumeDown_2";
        QTest::newRow("scroll down") << 2 << 11 << 2 << "VolumeDown_14";
        QTest::newRow("unknown type") << 2 << 12 << 1 << "";
    }

    void bindingTexts()
    {
        QFETCH(int, index);
        QFETCH(int, type);
        QFETCH(int, code1);
        QFETCH(QString, source);
        Buttoninterface page;
        // The selector for the row's index, found by the name SelectorTable gives it.
        auto* selector = page.findChild<QToolButton*>(SelectorTable::selectorName(index));
        // A known text, so a binding that leaves the selector alone can be told apart from one
        // that sets it.
        selector->setText(QStringLiteral("before"));
        page.ShowBinding(index, type, code1, 0, FlashDataMap{});
        // For an empty source the selector must still read "before"; otherwise it must equal the
        // named function button's text.
        QCOMPARE(selector->text(), source.isEmpty() ? QStringLiteral("before") : text(page, qPrintable(source)));
        // No result is compared for these calls, so the test checks only that the out-of-range
        // indices 8 and -1 can be passed.
        page.ShowBinding(8, 1, 1, 0, FlashDataMap{});  // no selector: nothing happens
        page.ShowBinding(-1, 1, 1, 0, FlashDataMap{});
    }

    // Types that read the key's record: combinations, media keys, DPI locks.
    void recordTexts_data()
    {
        QTest::addColumn<QByteArray>("sensor");
        QTest::addColumn<QByteArray>("combo");  // record of device key 0
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("code1");
        QTest::addColumn<QString>("expected");  // "=Name": the text of that button
        // Builds a zeroed record with the given event count. It fills the first events as
        // KeyEvent{0, kind, code, 10} and returns its raw bytes, so a data row can carry it.
        const auto record = [](int count, std::initializer_list<std::pair<int, int>> events) {
            ButtonComboRecord r{};
            r.eventCount = uint8_t(count);
            int e = 0;
            for (const auto& [kind, code] : events)
                r.events[e++] = KeyEvent{0, uint8_t(kind), uint16_t(code), 10};
            return QByteArray(reinterpret_cast<const char*>(&r), sizeof r);
        };
        QTest::newRow("Ctrl+Alt+Del") << QByteArray("3311") << record(6, {{0, 1}, {0, 4}, {1, 0x4C}}) << 5 << 0
                                      << "Ctrl+Alt+Del";
        QTest::newRow("count 0") << QByteArray("3311") << record(0, {{0, 1}}) << 5 << 0 << "";
        // The count byte says 200 but only six events are filled. The row pins the text the page
        // makes from such a record.
        QTest::newRow("count 200") << QByteArray("3311")
                                   << record(200, {{1, 4}, {1, 5}, {1, 6}, {1, 7}, {1, 8}, {1, 9}}) << 5 << 0 << "A+B+C";
        QTest::newRow("volume up") << QByteArray("3311") << record(2, {{2, 0x00E9}}) << 5 << 0 << "=VolumeDown";
        QTest::newRow("unknown media") << QByteArray("3311") << record(2, {{2, 0x00E8}}) << 5 << 0 << "before";
        // DPI-lock rows carry no record; the empty array copies nothing and leaves combos[0] zero.
        QTest::newRow("DPI lock 400") << QByteArray("3395") << QByteArray() << 10 << 7 << "=DPI_4-400";
        QTest::newRow("DPI lock of a define") << QByteArray("3311") << QByteArray() << 10 << 0x10 << "=DPI_4-1600";
    }

    void recordTexts()
    {
        QFETCH(QByteArray, sensor);
        QFETCH(QByteArray, combo);
        QFETCH(int, type);
        QFETCH(int, code1);
        QFETCH(QString, expected);
        // Each row writes its own catalogue, so the page's sensor name comes from the row.
        writeButtonCatalogue(*m_env, "KeyNumber=8\nSensor=" + testcatalogue::encoded({QString::fromLatin1(sensor)}) + "\n");
        Buttoninterface page;
        // Set before the fill, so the unknown-media row can show that the selector keeps its text.
        page.findChild<QToolButton*>(QStringLiteral("FireKey"))->setText(QStringLiteral("before"));
        // Every row binds device key 0, the key FireKey shows.
        FlashDataMap image = imageWithBindings({{0, {uint8_t(type), uint8_t(code1), 0}}});
        // The record bytes replace key 0's record; a record of size 0 copies nothing.
        std::memcpy(&image.combos[0], combo.constData(), size_t(combo.size()));
        PostMsg::instance()->SendUpDataLightUIButton(image);
        // For example, "=DPI_4-400" becomes the text of DPI_4 followed by "-400", and
        // "=VolumeDown" becomes VolumeDown's text alone.
        if (expected.startsWith(QLatin1Char('='))) {
            const QStringList parts = expected.mid(1).split(QLatin1Char('-'));
            expected = text(page, qPrintable(parts.at(0))) + (parts.size() > 1 ? QStringLiteral("-") + parts.at(1) : QString());
        }
        QCOMPARE(text(page, "FireKey"), expected);
    }

    // The seventh and eighth selectors read the records of device keys 9 and 11.
    void highSelectorsReadTheirKeysRecords()
    {
        Buttoninterface page;
        // Keys 6 and 7 are bound too, and key 7 gets an "Alt" record. If Button7 read key 7
        // instead of key 9, it could not show "Ctrl+C".
        FlashDataMap image = imageWithBindings({{9, {5, 0, 0}}, {11, {5, 0, 0}}, {6, {1, 1, 0}}, {7, {1, 1, 0}}});
        image.combos[9] = BuildComboRecord(QStringLiteral("Ctrl+C"));
        image.combos[11] = MediaKeyRecord(0x00E2);
        image.combos[7] = BuildComboRecord(QStringLiteral("Alt"));
        PostMsg::instance()->SendUpDataLightUIButton(image);
        QCOMPARE(text(page, "Button7"), QStringLiteral("Ctrl+C"));
        QCOMPARE(text(page, "Button8"), text(page, "VolumeUp"));
        // Pins the byte offset of the record of device key 11 within the image, so a change of
        // FlashDataMap's layout fails here.
        QCOMPARE(reinterpret_cast<const char*>(&image.combos[11]) - reinterpret_cast<const char*>(&image), 696);
    }

    // A macro binding names the macro, rewrites its repeat line and hands the record to the
    // Macro page; a name that cannot be a file name touches nothing.
    void macroBindingWritesItsRepeatLine()
    {
        Buttoninterface page;
        QSignalSpy handed(PostMsg::instance(), SIGNAL(SigButtonToMacro(FlashDataMap, int)));
        // Both keys carry a macro binding. Key 9 names an ordinary file; key 11 names a path that
        // leads outside the folder.
        FlashDataMap image = imageWithBindings({{9, {6, 9, 2}}, {11, {6, 11, 255}}});
        WriteMacroRecordName(image.macros[9], QStringLiteral("Test"));
        WriteMacroRecordName(image.macros[11], QStringLiteral("../x"));
        const QString folder = AppPaths::userDataDir() + QStringLiteral("/usersetting/MacroPage/");
        // The Macro page's folder is created first, so only the page's own behaviour decides what
        // is written into it.
        QDir().mkpath(folder);
        // Two identical fills show that the repeat file is rewritten rather than appended, and
        // that the record is handed over on every fill.
        for (int round = 0; round < 2; ++round) {
            PostMsg::instance()->SendUpDataLightUIButton(image);
            QCOMPARE(text(page, "Button7"), QStringLiteral("Macro_Test"));
            QCOMPARE(text(page, "Button8"), QStringLiteral("Macro_../x"));
            QFile file(folder + QStringLiteral("Test.ini"));
            QVERIFY(file.open(QIODevice::ReadOnly));
            // The file holds the binding's third value, 2, followed by a newline.
            QCOMPARE(file.readAll(), QByteArray("2\n"));
            // One hand-over per fill: only key 9's macro is handed, not key 11's.
            QCOMPARE(handed.count(), round + 1);
            QCOMPARE(handed.last().at(1).toInt(), 9);
        }
        // Only Test.ini is in the folder, so the "../x" name wrote nothing here.
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"Test.ini"});
        // The "../x" name also wrote nothing in the folder above.
        QVERIFY(!QFileInfo::exists(AppPaths::userDataDir() + QStringLiteral("/usersetting/x.ini")));
    }

    // One reading of the header for DPI levels and DPI locks: a bare value is decimal.
    void headerDefinesServeTheDpiLock()
    {
        // Values are written in decimal and in hex. One line separates its value with a space, and
        // one has no value at all.
        m_env->writeProgramFile(QStringLiteral("driver_sensor.h"),
                                "#define SENSOR_TST_DPI_400\t26\n#define SENSOR_TST_DPI_800\t0x1A\n"
                                "#define SUPPORT_RIPPLE\tTST\n#define SENSOR_TST_DPI_900 27\n#define SENSOR_TST_DPI_1000");
        LoadSensorHeader();
        // Only the two tab-separated lines with a value are taken; the SUPPORT_RIPPLE line does
        // not match the sensor's define prefix.
        QCOMPARE(SensorDefineNames, (QStringList{"SENSOR_TST_DPI_400", "SENSOR_TST_DPI_800"}));
        // "26" is read as decimal 26 and 0x1A is also 26, so both defines carry the same value.
        QCOMPARE(SensorDefineValues, (QList<int>{26, 26}));
        writeButtonCatalogue(*m_env, "KeyNumber=8\nSensor=" + testcatalogue::encoded({QStringLiteral("TST")}) + "\n");
        Buttoninterface page;
        // Code 26 matches both defines, and the expected "-400" shows the first in header order
        // wins.
        PostMsg::instance()->SendUpDataLightUIButton(imageWithBindings({{0, {10, 26, 0}}}));
        QCOMPARE(text(page, "FireKey"), text(page, "DPI_4") + QStringLiteral("-400"));
    }

    // "KeyNumber" decides how many bindings the page takes, and from which device keys.
    void fillTakesTheModelsKeys_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("count");
        QTest::newRow("eight") << QByteArray("KeyNumber=8\n") << 8;
        QTest::newRow("six") << QByteArray("KeyNumber=6\n") << 6;
        QTest::newRow("missing") << QByteArray() << 0;
        QTest::newRow("not a number") << QByteArray("KeyNumber=many\n") << 0;
        // Twenty keys are capped to the eight selectors the page has.
        QTest::newRow("twenty") << QByteArray("KeyNumber=20\n") << 8;
    }

    void fillTakesTheModelsKeys()
    {
        QFETCH(QByteArray, line);
        QFETCH(int, count);
        writeButtonCatalogue(*m_env, line);
        Buttoninterface page;
        page.findChild<QToolButton*>(QStringLiteral("Button7"))->setText(QStringLiteral("seventh"));
        // Keys 6 and 7 are bound so that a page reading them for the last two selectors would show
        // different texts than keys 9 and 11 give.
        FlashDataMap image = imageWithBindings({{3, {1, 8, 0}}, {4, {1, 16, 0}}, {9, {2, 2, 0}}, {11, {3, 1, 7}},
                                                {6, {1, 2, 0}}, {7, {1, 2, 0}}});
        // A debounce value is set so the fill carries a non-zero one.
        image.debounceMs = 12;
        PostMsg::instance()->SendUpDataLightUIButton(image);
        // The page keeps one binding per key the catalogue gives: none when the line is missing or
        // not a number.
        QCOMPARE(page.BindingType.size(), count);
        QCOMPARE(page.SensorName, QStringLiteral("3311"));
        if (count >= 8) {
            QCOMPARE(page.BindingType.at(6), 2);   // device key 9
            QCOMPARE(page.BindingCode1.at(6), 2);
            // Key 11's binding {3, 1, 7} is taken here, not key 7's {1, 2, 0}.
            QCOMPARE(page.BindingType.at(7), 3);   // device key 11, not key 7
            QCOMPARE(page.BindingCode2.at(7), 7);
            QCOMPARE(text(page, "Button7"), text(page, "VolumeUp_9"));
        } else {
            // With fewer than eight keys the seventh selector is not touched and keeps its text.
            QCOMPARE(text(page, "Button7"), QStringLiteral("seventh"));
        }
        if (count >= 5) {
            // Key 3's binding {1, 8} and key 4's {1, 16} give the fourth and fifth selectors their
            // texts.
            QCOMPARE(text(page, "TopMusic"), text(page, "BackKey_2"));
            QCOMPARE(text(page, "StartPause"), text(page, "ForWardKey"));
        }
        // Every fill through SendUpDataLightUIButton leaves the page ready and not busy, whatever
        // key count it took.
        QCOMPARE(int(ButtonPageReady), 1);
        QCOMPARE(int(ButtonPageBusy), 0);
    }

    void profileFillLeavesReadyAlone()
    {
        Buttoninterface page;
        // Cleared first, so the check below sees whether this kind of fill sets it.
        ButtonPageReady = 0;
        // Unlike SendUpDataLightUIButton, this fill fills the selectors but leaves ButtonPageReady
        // as it was.
        PostMsg::instance()->SendUpDataButtonUIC(imageWithBindings({{0, {1, 2, 0}}}));
        QCOMPARE(text(page, "FireKey"), text(page, "RightKey_3"));
        QCOMPARE(int(ButtonPageReady), 0);
        QCOMPARE(int(ButtonPageBusy), 0);
    }

    // The factory state names every selector's factory function, the same each time.
    void factoryState_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<QString>("backMusic");
        QTest::newRow("most models") << 1 << "VolumeUp_8";
        QTest::newRow("model 15") << 15 << "DPI_2";
    }

    void factoryState()
    {
        QFETCH(int, model);
        QFETCH(QString, backMusic);
        // Set before construction, so the page is built for the row's model.
        ChosenModelId = model;
        Buttoninterface page;
        // A fill with other bindings first, so the reset has to overwrite them.
        PostMsg::instance()->SendUpDataLightUIButton(imageWithBindings({{0, {1, 2, 0}}, {3, {1, 1, 0}}, {4, {2, 1, 0}}}));
        auto* functions = page.findChild<QStackedWidget*>(QStringLiteral("stackedWidget_2"));
        // The function stack is moved away, so the test can see the reset bring it back to page_9.
        functions->setCurrentIndex(0);
        // A second reset must give exactly the same state as the first.
        for (int round = 0; round < 2; ++round) {
            PostMsg::instance()->SendFormReset();
            // Model 15 differs only at the sixth key: type 7 with code 0 instead of type 2 with
            // code 1.
            QCOMPARE(page.BindingType, (QVector<int>{1, 1, 1, 1, 1, model == 15 ? 7 : 2, 8, 2}));
            QCOMPARE(page.BindingCode1, (QVector<int>{1, 2, 4, 8, 16, model == 15 ? 0 : 1, 3, 3}));
            QCOMPARE(page.BindingCode2, QVector<int>(8, 0));
            QCOMPARE(text(page, "FireKey"), text(page, "LeftKey_3"));
            QCOMPARE(text(page, "RightKey"), text(page, "RightKey_3"));
            QCOMPARE(text(page, "BackKey"), text(page, "MidKey"));
            QCOMPARE(text(page, "TopMusic"), text(page, "BackKey_2"));
            QCOMPARE(text(page, "StartPause"), text(page, "ForWardKey"));
            QCOMPARE(text(page, "BackMusic"), text(page, qPrintable(backMusic)));
            QCOMPARE(text(page, "Button7"), text(page, "VolumeUp_7"));
            QCOMPARE(text(page, "Button8"), text(page, "VolumeUp_10"));
            QCOMPARE(functions->currentWidget()->objectName(), QStringLiteral("page_9"));
            QCOMPARE(int(ButtonPageBusy), 0);
        }
    }

    void mouseIndexPlacesTheMarkers_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("model");
        QTest::addColumn<QPoint>("number6");
        QTest::addColumn<bool>("seventh");
        QTest::addColumn<int>("startPauseY");
        QTest::newRow("picture 8") << 8 << 15 << QPoint(287, 175) << false << 109;
        QTest::newRow("picture 2") << 2 << 4 << QPoint(223, 175) << false << 144;
        // A negative index still places the markers; the picture sheet then names "mouse-1.png".
        QTest::newRow("negative") << -1 << 1 << QPoint(223, 175) << false << 109;
        QTest::newRow("model 6") << 4 << 6 << QPoint(223, 175) << true << 144;
        QTest::newRow("model 10") << 5 << 10 << QPoint(223, 175) << true << 109;
        QTest::newRow("model 1") << 0 << 1 << QPoint(320, 220) << false << 109;
    }

    void mouseIndexPlacesTheMarkers()
    {
        QFETCH(int, index);
        QFETCH(int, model);
        QFETCH(QPoint, number6);
        QFETCH(bool, seventh);
        QFETCH(int, startPauseY);
        ChosenModelId = model;
        Buttoninterface page;
        // Shown, because isVisible is true only for widgets whose ancestors are shown as well.
        page.show();
        PostMsg::instance()->SendMouseIndex(index);
        auto* picture = page.findChild<QWidget*>(QStringLiteral("widget"));
        QVERIFY(picture->styleSheet().contains(QStringLiteral("mouse%1.png").arg(index)));
        QCOMPARE(page.findChild<QWidget*>(QStringLiteral("Number6"))->pos(), number6);
        for (const char* name : {"Number7", "Button7", "label_16"})
            QCOMPARE(page.findChild<QWidget*>(QString::fromLatin1(name))->isVisible(), seventh);
        QCOMPARE(page.findChild<QWidget*>(QStringLiteral("StartPause"))->pos(), QPoint(30, startPauseY));
        // TopMusic and StartPause swap rows: a StartPause at 109 puts TopMusic at 253 - 109 = 144,
        // and the reverse.
        QCOMPARE(page.findChild<QWidget*>(QStringLiteral("TopMusic"))->pos(), QPoint(30, 253 - startPauseY));
    }

    void profileBox_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("select");
        QTest::addColumn<bool>("enable");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("current");
        QTest::newRow("four") << 4 << 2 << true << QStringList{"Profile 1", "Profile 2", "Profile 3", "Profile 4"} << 2;
        // Zero profiles still gives one item at index 0 and disables the box; the requested index
        // 3 is not used.
        QTest::newRow("none reported") << 0 << 3 << false << QStringList{"Profile 1"} << 0;
        // A negative total gives an empty box with no current index, yet the box stays enabled.
        QTest::newRow("negative") << -1 << 0 << true << QStringList{} << -1;
    }

    void profileBox()
    {
        QFETCH(int, total);
        QFETCH(int, select);
        QFETCH(bool, enable);
        QFETCH(QStringList, items);
        QFETCH(int, current);
        Buttoninterface page;
        auto* box = page.findChild<QComboBox*>(QStringLiteral("ProjectChoose"));
        QSignalSpy activated(box, SIGNAL(activated(int)));
        // The profile count, the current profile and whether the box is enabled come in one call.
        PostMsg::instance()->SendUpDataConfigUI(total, select, enable);
        QStringList shown;
        for (int i = 0; i < box->count(); ++i)
            shown << box->itemText(i);
        QCOMPARE(shown, items);
        QCOMPARE(box->currentIndex(), current);
        QCOMPARE(box->isEnabled(), enable);
        QCOMPARE(activated.count(), 0);  // the user's choice alone switches the mouse's profile
    }

    void languageFontAndTexts_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("points");
        QTest::addColumn<QString>("disable");
        QTest::addColumn<bool>("toolTips");
        QTest::newRow("Russian") << 4 << 8 << QString::fromUtf8("Отключить") << false;
        QTest::newRow("Polish") << 2 << 6 << QStringLiteral("Wyłącz") << false;
        QTest::newRow("Japanese") << 5 << 9 << QString::fromUtf8("無効") << true;
        // An index without a row of its own gives the English texts and the 9 point font.
        QTest::newRow("index 7") << 7 << 9 << QStringLiteral("Disable") << false;
    }

    void languageFontAndTexts()
    {
        QFETCH(int, index);
        QFETCH(int, points);
        QFETCH(QString, disable);
        QFETCH(bool, toolTips);
        // Written before construction, because the page reads the language at construction.
        MacroSetting::instance()->setValue(QStringLiteral("Language"), QStringLiteral("Language"), QString::number(index));
        Buttoninterface page;
        QCOMPARE(text(page, "DPI_5"), disable);
        // Every function-type button takes the font size of the chosen language.
        for (QToolButton* button : page.functionTypeButtons())
            QCOMPARE(button->font().pointSize(), points);
        auto* import = page.findChild<QToolButton*>(QStringLiteral("ImportData"));
        // Only some languages add tool tips; where they do, each equals the button's text.
        QCOMPARE(import->toolTip().isEmpty(), !toolTips);
        if (toolTips)
            QCOMPARE(import->toolTip(), import->text());
        // The light-effect cycle also names the seventh key until a fill names its binding.
        QCOMPARE(text(page, "Button7"), text(page, "VolumeUp_7"));
    }

    // A missing or damaged file gives the English texts, and the font of the chosen language is
    // set all the same; a sound section without an element keeps the widget's text.
    void missingOrDamagedFileGivesEnglish()
    {
        Buttoninterface page;
        // Starts from Polish, so any English text seen later comes from the fallback.
        page.SlotChangeLanguage(2);
        QCOMPARE(text(page, "DPI_5"), QStringLiteral("Wyłącz"));
        // The Korean file is removed from the program folder only; init copies it back before the
        // next test.
        QFile::remove(m_env->programDir() + QStringLiteral("/Language/3-Korea.xml"));
        page.SlotChangeLanguage(3);
        QCOMPARE(text(page, "DPI_5"), QStringLiteral("Disable"));
        // The font follows the language index even when its file is gone: index 3 gives 9 points.
        QCOMPARE(page.functionTypeButtons().first()->font().pointSize(), 9);
        page.SlotChangeLanguage(2);
        QCOMPARE(page.functionTypeButtons().first()->font().pointSize(), 6);

        // A valid file whose section holds only a Reset element.
        m_env->writeProgramFile(QStringLiteral("Language/1-Ukrainian.xml"),
                                "<Total><Buttoninterface><Reset>Again</Reset></Buttoninterface></Total>");
        page.SlotChangeLanguage(1);
        QCOMPARE(text(page, "Reset"), QStringLiteral("Again"));
        // MidKey keeps the Polish text set before, because the section has no element for it.
        QCOMPARE(text(page, "MidKey"), QStringLiteral("Środkowy przycisk"));
        const QByteArray damaged[] = {
            "<Total><Buttoninterface><Reset>Again</Reset><DPI_5><b>x</b></DPI_5></Buttoninterface></Total>",
            "<Other><Buttoninterface><Reset>No</Reset></Buttoninterface></Other>",
        };
        // Each damaged file is read after switching to Polish, so the English texts must come from
        // rejecting the whole file.
        for (const QByteArray& file : damaged) {
            page.SlotChangeLanguage(2);
            m_env->writeProgramFile(QStringLiteral("Language/1-Ukrainian.xml"), file);
            page.SlotChangeLanguage(1);
            // The first damaged file also holds a Reset element, yet Reset still reads "Reset":
            // nothing of a rejected file is used.
            QCOMPARE(text(page, "Reset"), QStringLiteral("Reset"));
            QCOMPARE(text(page, "MidKey"), QStringLiteral("Middle click"));
        }
    }

    // A change redraws the selectors from this mouse's configuration and renames the profile
    // items; the first load only renames.
    void languageChangeRedrawsSelectorsAndProfiles()
    {
        const FlashDataMap image = imageWithBindings({{0, {1, 4, 0}}, {5, {0, 0, 0}}});
        // The cache file holds this mouse's configuration. Choosing it below makes it the source
        // for a redraw.
        QVERIFY(WriteDeviceInfoFile(QStringLiteral("Device_CID0A_MID01.bin"), image));
        SetChosenCacheName(QStringLiteral("Device_CID0A_MID01.bin"));
        Buttoninterface page;
        // Four profiles, the second current, so the renaming can be checked against a known count
        // and index.
        PostMsg::instance()->SendUpDataConfigUI(4, 1, true);
        PostMsg::instance()->SendUpDataButtonUIC(image);
        // Key 0's binding {1, 4} gives the first selector its text.
        QCOMPARE(text(page, "FireKey"), QStringLiteral("Middle click"));

        PostMsg::instance()->SendChangeLanguage(5);
        QCOMPARE(text(page, "FireKey"), QString::fromUtf8("中クリック"));
        // Key 5's all-zero binding is redrawn as the disable text in the new language.
        QCOMPARE(text(page, "BackMusic"), QString::fromUtf8("無効"));
        auto* box = page.findChild<QComboBox*>(QStringLiteral("ProjectChoose"));
        QCOMPARE(box->count(), 4);
        // The renaming keeps both the number of items and the current index.
        QCOMPARE(box->currentIndex(), 1);
        QCOMPARE(box->itemText(3), QString::fromUtf8("設定4"));

        // The working image holds this mouse's configuration: it wins over the cache file.
        LoadWorkingImage(imageWithBindings({{0, {1, 2, 0}}}));
        PostMsg::instance()->SendChangeLanguage(0);
        // "Right click" comes from the working image; the cache file would give "Middle click".
        QCOMPARE(text(page, "FireKey"), QStringLiteral("Right click"));
    }

    // Without the working image or a cache file of this mouse the selectors keep their texts.
    void languageChangeWithoutConfigurationKeepsSelectors()
    {
        Buttoninterface page;
        PostMsg::instance()->SendUpDataButtonUIC(imageWithBindings({{0, {1, 4, 0}}}));
        // No file of this name exists, because init cleared the cache folder.
        SetChosenCacheName(QStringLiteral("Device_CID0A_MID09.bin"));
        PostMsg::instance()->SendChangeLanguage(4);
        // The language change itself applies: the function buttons show the Russian texts.
        QCOMPARE(text(page, "DPI_5"), QString::fromUtf8("Отключить"));
        QCOMPARE(text(page, "FireKey"), QString::fromUtf8("Левая кнопка"));  // the section's own text
    }
};

// Creates the application object the widget tests need and runs every private slot of
// ButtonPageTest in order, with init before each test.
QTEST_MAIN(ButtonPageTest)
#include "tst_button_page.moc"
