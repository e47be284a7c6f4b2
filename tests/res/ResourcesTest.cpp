// The pictures and the texts of the resources, as the views will show them.
#include "res/Commands.h"
#include "res/Images.h"
#include "res/Strings.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QSet>

namespace {

// Reads the alpha of the pixel as ARGB, whatever the image's own format, and accepts only alpha 0.
// A half-transparent pixel therefore counts as opaque in the tests below.
bool Transparent(const QImage& image, int x, int y) {
    return qAlpha(image.pixel(x, y)) == 0;
}

// Collects the ARGB values in a set and returns its size, so two pixels that differ only in alpha
// count as two colours. A null image has no pixels and gives 0.
int DistinctColours(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
    return static_cast<int>(colours.size());
}

// Loads the picture as it is stored in the Qt resources, before res:: has made anything
// transparent, which makes it the reference for the masks. A name that is not found gives a null
// image, not an error.
QImage SourcePicture(const QString& name) {
    return QImage(QStringLiteral(":/res/images/") + name);
}

TEST(TreeImages, EightImagesOf18By16WithWhiteTransparent) {
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const QImage image = res::TreeImage(i).toImage();
        ASSERT_EQ(image.size(), QSize(18, 16));
        // Image i comes from file 139 + i: image 0 from tree139.xpm and image 7 from tree146.xpm.
        const QImage source = SourcePicture(QStringLiteral("tree%1.xpm").arg(139 + i));
        EXPECT_LE(DistinctColours(source), 16);
        // The comparison runs in both directions: a white source pixel has to be transparent, and
        // a pixel of another colour has to stay visible.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 18; ++x)
                EXPECT_EQ(Transparent(image, x, y), source.pixel(x, y) == 0xFFFFFFFFu) << x << "," << y;
    }
    EXPECT_TRUE(res::TreeImage(8).isNull());
    EXPECT_TRUE(res::TreeImage(-1).isNull());
}

TEST(TreeImages, SelectedImagesShowADottedGreenBackground) {
    const QRgb green = qRgb(0, 128, 0);
    // Odd indexes are the selected variants, each directly after its normal picture, so selected -
    // 1 finds the partner: 3 goes with 2.
    for (int selected : {1, 3, 5, 7}) {
        SCOPED_TRACE(selected);
        const QImage normal = res::TreeImage(selected - 1).toImage();
        const QImage image = res::TreeImage(selected).toImage();
        // The left column is background in every picture.
        for (int y = 0; y < 16; ++y) {
            EXPECT_TRUE(Transparent(normal, 0, y));
            if (y % 2 == 0)
                EXPECT_EQ(image.pixel(0, y), green | 0xFF000000u);
            else
                EXPECT_TRUE(Transparent(image, 0, y));
        }
    }
}

TEST(TreeImages, ItemIconShowsTheNextImageWhileSelected) {
    for (int normal : {0, 2, 4, 6}) {
        SCOPED_TRACE(normal);
        const QIcon icon = res::TreeItemIcon(normal);
        // Asking for exactly 18 by 16 matches the pictures' own size, so the images can be
        // compared pixel for pixel without scaling in between.
        EXPECT_EQ(icon.pixmap(QSize(18, 16), QIcon::Normal).toImage(), res::TreeImage(normal).toImage());
        EXPECT_EQ(icon.pixmap(QSize(18, 16), QIcon::Selected).toImage(), res::TreeImage(normal + 1).toImage());
    }
}

TEST(ToolbarAndMenuImages, SizesAndLightGreyTransparency) {
    const QRgb lightGrey = qRgb(192, 192, 192);
    struct Case {
        QPixmap pixmap;
        QString source;
        QSize size;
    };
    std::vector<Case> cases;
    // The index is padded to two digits, so the names run from toolbar00.xpm to toolbar10.xpm. The
    // menu pictures carry their resource id in the name and need no offset.
    for (int i = 0; i < 11; ++i)
        cases.push_back(
            {res::ToolbarImage(i), QStringLiteral("toolbar%1.xpm").arg(i, 2, 10, QLatin1Char('0')), QSize(26, 22)});
    for (int id = 147; id <= 157; ++id)
        cases.push_back({res::MenuImage(id), QStringLiteral("menu%1.xpm").arg(id), QSize(16, 16)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        const QImage image = c.pixmap.toImage();
        ASSERT_EQ(image.size(), c.size);
        const QImage source = SourcePicture(c.source);
        EXPECT_LE(DistinctColours(source), 16);
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                EXPECT_EQ(Transparent(image, x, y), source.pixel(x, y) == (lightGrey | 0xFF000000u));
                opaque += Transparent(image, x, y) ? 0 : 1;
            }
        // Both bounds together keep the mask plausible: of the 256 pixels of a menu picture,
        // between 21 and 235 have to be opaque.
        EXPECT_GT(opaque, 20) << "a motif, not an empty picture";
        EXPECT_GT(c.size.width() * c.size.height() - opaque, 20) << "a background around the motif";
    }
    EXPECT_TRUE(res::ToolbarImage(11).isNull());
    EXPECT_TRUE(res::MenuImage(146).isNull());
    EXPECT_TRUE(res::MenuImage(158).isNull());
}

TEST(AppIcon, TwoSizesWithTransparentCorners) {
    const QIcon icon = res::AppIcon();
    const QList<QSize> sizes = icon.availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(32, 32)));
    EXPECT_TRUE(sizes.contains(QSize(16, 16)));
    for (int size : {16, 32}) {
        const QImage image = icon.pixmap(QSize(size, size)).toImage();
        ASSERT_EQ(image.size(), QSize(size, size));
        EXPECT_TRUE(Transparent(image, 0, 0));
        // Only the two upper corners are examined, as the triangle fills the lower part. The alpha
        // bits are set before the centre is compared, so that check is about colour alone.
        EXPECT_TRUE(Transparent(image, size - 1, 0));
        // the white T stands in the middle of the red triangle
        EXPECT_EQ(image.pixel(size / 2, size / 2) | 0xFF000000u, 0xFFFFFFFFu);
    }
}

TEST(HandCursor, PointingHandWithHotSpotAtTheFingerTip) {
    const QCursor cursor = res::HandCursor();
    EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
    EXPECT_EQ(cursor.hotSpot(), QPoint(5, 0));
    const QImage image = cursor.pixmap().toImage();
    ASSERT_EQ(image.size(), QSize(32, 32));
    // The hot spot pixel itself has to be opaque black, which ties the click position to the drawn
    // finger and not merely to a coordinate.
    EXPECT_EQ(image.pixel(5, 0), qRgb(0, 0, 0) | 0xFF000000u);
    EXPECT_TRUE(Transparent(image, 31, 31));
}

TEST(StringTable, TextsByIdentifier) {
    struct Case {
        int id;
        const char* text;
    };
    // The newline inside a text belongs to the expected value. Identifiers without a text, such as
    // 12345, have to give an empty string, and a null QString compares equal to that.
    const Case cases[] = {
        {IDR_MAINFRAME, "Тальвер - создать"},
        {AFX_IDS_APP_TITLE, "Тальвер - создать"},
        {AFX_IDS_IDLEMESSAGE, "Готово"},
        {ID_FILE_MRU_FILE1, "Открыть файл"},
        {ID_INDICATOR_CAPS, "CAP"},
        {ID_INDICATOR_NUM, "NUM"},
        {ID_INDICATOR_SCRL, "SCRL"},
        {ID_FILE_SAVE, "Сохранить новый шаблон\nСохранить шаблон"},
        {ID_DELETE_ITEM, "Удалить раздел или параметр\nУдалить раздел"},
        {ID_FILE_NEW, "Создать новый шаблон\nНовый шаблон"},
        {ID_APP_ABOUT, "О программе\nО программе"},
        {ID_APP_EXIT, ""},
        {ID_VIEW_TOOLBAR, ""},
        {ID_VIEW_STATUS_BAR, ""},
        {12345, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(res::LoadString(c.id), QString::fromUtf8(c.text)) << c.id;
}

TEST(CommandTable, ToolbarOrderAndImageOrder) {
    // A 0 marks a slot without a command. The sixteen slots hold five of them, which leaves eleven
    // commands, as many as there are toolbar pictures.
    const std::array<int, 16> layout = {ID_FILE_NEW, ID_FILE_OPEN,         ID_FILE_SAVE,
                                        0,           ID_NEW_SECTION,       ID_NEW_PARAMETER,
                                        0,           ID_NEW_CHILD_SECTION, ID_NEW_CHILD_PARAMETER,
                                        0,           ID_COPY_SECTION,      ID_PASTE_SECTION,
                                        0,           ID_DELETE_ITEM,       0,
                                        ID_APP_ABOUT};
    EXPECT_EQ(res::ToolbarSlots(), layout);
    const std::array<int, 11> images = {57600, 57601, 57603, 32773, 32774, 32779, 32780, 32781, 32782, 32775, 57664};
    EXPECT_EQ(res::ToolbarCommands(), images);
    EXPECT_EQ(res::ToolbarImageIndex(ID_APP_ABOUT), 10);
    // A command without a toolbar picture is reported as -1, never as a valid index.
    EXPECT_EQ(res::ToolbarImageIndex(ID_APP_EXIT), -1);
}

}  // namespace
