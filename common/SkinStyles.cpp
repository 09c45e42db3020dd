/*
 * Builds the Qt style sheets of the skin. Colours come from the user configuration's "Option"
 * entries and are turned into "r,g,b" text; pictures come from a folder under the program's
 * Picture folder. Each style function joins fixed sheet text with styleSheetUrl of a picture file
 * in the folder it is given, which callers get from pictureFolder. The combo styles read their
 * colours again at every call, so a changed configuration shows in sheets built afterwards.
 */
#include "common/SkinStyles.h"
#include "common/StyleSheetUrl.h"

#include "common/AppPaths.h"
#include "common/CheckedFile.h"
#include "common/UserConfig.h"

#include <QGuiApplication>

// Always yields three numbers: a missing or non-numeric entry becomes 255 and a number is clamped
// to 0..255. For example {"300", " 12", "x"} gives "255,12,255", and an empty list gives
// "255,255,255".
QString rgbText(const QStringList& numbers)
{
    QStringList parts;
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const int value = i < numbers.size() ? numbers.at(i).trimmed().toInt(&ok) : 0;
        parts << QString::number(ok ? qBound(0, value, 255) : 255);
    }
    return parts.join(QLatin1Char(','));
}

// A key with fewer than three entries gets the missing ones as 255 through rgbText.
QString skinColor(const QString& key)
{
    return rgbText(UserConfig::instance()->valueList(QStringLiteral("Option"), key));
}

// Ends with a slash so that the style functions can append a bare file name, e.g.
// pictureFolder("Dialog") + "Close.png".
QString pictureFolder(const QString& name)
{
    return AppPaths::programDir() + QStringLiteral("/Picture/") + name + QLatin1Char('/');
}

QString programIcon(const QString& programDir)
{
    return programDir + QStringLiteral("/Picture/Dialog/Logo.png");
}

// Sets the icon as the application's default window icon as well as returning it, so windows
// without an icon of their own show it.
QIcon useProgramIcon()
{
    const QIcon icon(CheckedFile::pictureForQt(programIcon(AppPaths::programDir())));
    QGuiApplication::setWindowIcon(icon);
    return icon;
}

QString labelColorStyle(const QString& rgb)
{
    return QStringLiteral("QLabel{color: rgb(") + rgb + QStringLiteral(";);}");
}

QString backgroundStyle(const QString& frameName, const QString& folder)
{
    // The "#" selector matches the widget whose object name is frameName; the picture is centred
    // at its own size, not stretched.
    return QLatin1Char('#') + frameName +
           QStringLiteral("{border:0px;background-position:center;background-repeat:no-repeat;background-image: ") +
           styleSheetUrl(folder + QStringLiteral("BackGround.png")) + QStringLiteral("; }");
}

QString stretchedBackgroundStyle(const QString& frameName, const QString& folder)
{
    // Uses border-image instead, so the picture is stretched over the whole frame.
    return QLatin1Char('#') + frameName + QStringLiteral("{border:0px;border-image: ") +
           styleSheetUrl(folder + QStringLiteral("BackGround.png")) + QStringLiteral("; }");
}

QString plainButtonStyle(const QString& folder, const char* normal, const char* hover, const char* pressed)
{
    // normal, hover and pressed are file names inside folder; the hover and pressed states change
    // only the picture.
    return QStringLiteral("QToolButton{border:0px;background-image: ") + styleSheetUrl(folder + QLatin1String(normal)) +
           QStringLiteral(";background-position:center;background-repeat:no-repeat;}QToolButton:hover{background-image: ") +
           styleSheetUrl(folder + QLatin1String(hover)) +
           QStringLiteral(";}QToolButton:pressed{background-image: ") + styleSheetUrl(folder + QLatin1String(pressed)) +
           QStringLiteral(";}");
}

QString closeButtonStyle(const QString& folder)
{
    return plainButtonStyle(folder, "Close.png", "CloseHover.png", "CloseClick.png");
}

QString confirmButtonStyle(const QString& rgb, const QString& folder, const QString& image, const QString& pressedImage)
{
    // border-image stretches the picture over the button, and rgb sets the colour of the button's
    // text.
    return QStringLiteral("QToolButton{border:0px;background-position:center;background-repeat:no-repeat;color: rgb(") +
           rgb + QStringLiteral(";);border-image: ") + styleSheetUrl(folder + image) +
           QStringLiteral(";}QToolButton:pressed{border-image: ") + styleSheetUrl(folder + pressedImage) + QStringLiteral("; }");
}

QString comboBoxStyle(const QString& folder)
{
    const QString text = skinColor(QStringLiteral("ComboxTextColor"));
    const QString select = skinColor(QStringLiteral("ComboxSelectColor"));
    const QString background = skinColor(QStringLiteral("ComboxBackGroundColor"));
    const auto picture = [&folder](const char* file) { return styleSheetUrl(folder + QLatin1String(file)); };
    // Disabled text is always black, whatever the configured text colour.
    return "QComboBox{border: 1px solid gray; color: rgb(" + text + "); border-image: " + picture("ComboboxBack.png") + ";}"
           "QComboBox:disabled{color: black;}"
           "QComboBox::drop-down:button{border-radius:5px; background:rgb(" + background + ");} "
           "QComboBox::down-arrow{image: " + picture("Menu.png") + "; right: 8px; }"
           "QComboBox::down-arrow:on{ image: " + picture("MenuClicked.png") + ";}"
           "QComboBox QAbstractItemView::item{height:25px;}"
           "QComboBox QAbstractItemView {outline: 0px solid gray; border: 1px  solid gray;color: rgb(" + text +
           "); border-image: " + picture("ComboboxTextBack.png") + ";selection-background-color: rgb(" + select + "); }";
}

QString comboListStyle()
{
    // Selected and hovered items share the selection colour; the scroll bar's colours are fixed
    // and do not follow the configuration.
    const QString select = skinColor(QStringLiteral("ComboxSelectColor"));
    // A slim bar like the pages' own, for lists with more entries than visible rows.
    return "QListView::item:selected{background-color: rgb(" + select + ");}QListView::item:hover{background-color: rgb(" +
           select + ");}"
           "QScrollBar:vertical{width:8px; background:rgb(30,30,30); border:0px; margin:0px;}"
           "QScrollBar::handle:vertical{background:rgb(117,117,117); border-radius:3px; min-height:20px; margin:0px 1px;}"
           "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical{height:0px; border:0px; background:transparent;}"
           "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical{background:transparent;}";
}
