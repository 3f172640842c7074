#include "ModelTestSupport.h"

#include "chat/client/models/Profile.h"
#include "util/ImageUtils.h"
#include "util/PathUtils.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace brivo;

namespace {

class UtilsTest : public ::testing::Test {
protected:
    void SetUp() override { test::resetModel(); }
    void TearDown() override { test::tearDownModel(); }
};

TEST_F(UtilsTest, FileExtensionAndLastPathElement) {
    // The query is cut off before the last dot is looked for: clip.flv?rand=0.5 gives flv and not
    // 5, and x?y.gif is left as x, which has no dot and falls back to jpg. A slash does not stop
    // the search, hence b/c for a.b/c.
    const struct {
        const char* name;
        const char* ext;
    } cases[] = {
        {"cat.png", "png"}, {"smile", "jpg"},         {"a.b/c", "b/c"}, {"clip.flv?rand=0.5", "flv"},
        {"x?y.gif", "jpg"}, {"archive.tar.gz", "gz"}, {"", "jpg"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PathUtils::getFileExt(c.name), c.ext) << c.name;
    EXPECT_EQ(PathUtils::getFileName("rtmp://host/app/name.flv"), "name.flv");
    EXPECT_EQ(PathUtils::getFileName("name.flv"), "name.flv");
    EXPECT_EQ(PathUtils::getFileName("dir/"), "");
}

TEST_F(UtilsTest, ImageVariantAddresses) {
    // Names ending in gif, swf or flv stay as they are in all three sizes and move to /static/swf.
    // For the small and medium sizes the other names are split at the last dot, so a.b.jpg becomes
    // a.b-small.jpg.
    const struct {
        const char* name;
        const char* small;
        const char* medium;
        const char* whole;
    } cases[] = {
        {"cat.png", "/images/cat-small.png", "/images/cat-med.png", "/images/cat.png.png"},
        {"smile", "/images/smile-small.jpg", "/images/smile-med.jpg", "/images/smile.jpg"},
        {"smile.gif", "/static/swf/smile.gif", "/static/swf/smile.gif", "/static/swf/smile.gif"},
        {"intro.swf", "/static/swf/intro.swf", "/static/swf/intro.swf", "/static/swf/intro.swf"},
        {"clip.flv", "/static/swf/clip.flv", "/static/swf/clip.flv", "/static/swf/clip.flv"},
        {"a.b.jpg", "/images/a.b-small.jpg", "/images/a.b-med.jpg", "/images/a.b.jpg.jpg"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ImageUtils::getSmallImageUrl(c.name), QString("http://web") + c.small) << c.name;
        EXPECT_EQ(ImageUtils::getMediumImageUrl(c.name), QString("http://web") + c.medium) << c.name;
        EXPECT_EQ(ImageUtils::getImageUrl(c.name), QString("http://web") + c.whole) << c.name;
    }
    EXPECT_EQ(ImageUtils::getSmallImageFileName("cat.png"), "cat-small.png");
    EXPECT_EQ(ImageUtils::getMediumImageFileName("cat.png"), "cat-med.png");
    EXPECT_EQ(ImageUtils::getFileName("cat.png"), "cat");
    EXPECT_EQ(ImageUtils::getFileName("cat"), "cat");
}

TEST_F(UtilsTest, ProfileCopiesFieldsToleratesWrongTypesAndRoundTripsThroughJson) {
    const Profile empty;
    EXPECT_EQ(empty.gender, 0);
    EXPECT_TRUE(empty.city.isNull());
    EXPECT_FALSE(empty.moodSetTime.isValid());

    // Wrong types are handled field by field: the text 1990 converts to a number, the number 42
    // and the list are dropped for text fields, and a key that Profile does not have is ignored.
    const Profile p(QVariantMap{{"gender", -1},
                                {"country", "Norway"},
                                {"city", 42},
                                {"yearBirth", "1990"},
                                {"avatarType", 3},
                                {"avatarUrl", "a.png"},
                                {"setMood", "hi"},
                                {"aboutMe", QVariantList{1}},
                                {"unknown", "x"}});
    EXPECT_EQ(p.gender, -1);
    EXPECT_EQ(p.country, "Norway");
    EXPECT_TRUE(p.city.isEmpty()) << "a number is not a city";
    EXPECT_TRUE(p.aboutMe.isEmpty());
    EXPECT_EQ(p.yearBirth, 1990);
    EXPECT_EQ(p.avatarType, 3);

    const QJsonObject json = QJsonDocument::fromJson(p.toJson().toUtf8()).object();
    // Unset fields are written too, as null, so the size does not depend on how many keys the map
    // had.
    EXPECT_EQ(json.size(), 10) << "every field, and only the fields";
    EXPECT_TRUE(json.value("city").isNull());
    EXPECT_TRUE(json.value("moodSetTime").isNull());
    EXPECT_EQ(json.value("avatarUrl").toString(), "a.png");
    const Profile back(json.toVariantMap());
    EXPECT_EQ(back.setMood, "hi");
    EXPECT_EQ(back.gender, -1);
}

TEST_F(UtilsTest, ProfileMoodTimeSurvivesJson) {
    Profile p;
    p.moodSetTime = QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7), Qt::UTC);
    const Profile back(QJsonDocument::fromJson(p.toJson().toUtf8()).object().toVariantMap());
    ASSERT_TRUE(back.moodSetTime.isValid());
    // Comparing in UTC gives the same text whatever the time zone of the machine.
    EXPECT_EQ(back.moodSetTime.toUTC().toString("yyyy-MM-dd hh:mm:ss"), "2021-03-04 05:06:07");
}

} // namespace
