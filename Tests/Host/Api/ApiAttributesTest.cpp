// ApiAttributesTest.cpp - zone categories, layers, layer combinations and the environment requests.
#include "Support/HostFixture.hpp"

#include <cstring>

namespace HostTest {
namespace {

// Exercises the host's attribute and environment calls against a model that each test fills
// directly. Most checks go through the API and not the model, so they see what an add-on would
// see: the error code, the filled record or the handle. The two helpers wrap the read that the
// attribute tests repeat.
class ApiAttributesTest : public HostFixture {
protected:
    // The record is cleared before the type and index are set, so nothing from an earlier read can
    // pass for a result of this one.
    static GSErrCode Get(API_AttrTypeID type, API_AttributeIndex index, API_Attribute* attribute) {
        std::memset(attribute, 0, sizeof *attribute);
        attribute->header.typeID = type;
        attribute->header.index = index;
        return ACAPI_Attribute_Get(attribute);
    }
    // Uses EXPECT because ASSERT returns without a value and does not compile in a function that
    // returns one.
    static Int16 LayerFlags(API_AttributeIndex index) {
        API_Attribute layer;
        EXPECT_EQ(Get(API_LayerID, index, &layer), NoError);
        return layer.header.flags;
    }
};

TEST_F(ApiAttributesTest, ZoneCategoriesCountFreeAndDeletedIndices) {
    Headless::Model& model = TheModel();
    model.zoneCategories[1] = Headless::ZoneCategory{1, u"LIV", "Living", false};
    model.zoneCategories[3] = Headless::ZoneCategory{3, u"BTH", "Bath", true};
    model.zoneCategories[4] = Headless::ZoneCategory{4, u"KIT", "Kitchen", false};
    API_AttributeIndex count = 0;
    ASSERT_EQ(ACAPI_Attribute_GetNum(API_ZoneCatID, &count), NoError);
    // The count is the highest index in use, not the number of records: three categories at 1, 3
    // and 4 give 4. A caller looping from 1 to the count must therefore expect errors for index 2,
    // which is free, and 3, which is deleted.
    EXPECT_EQ(count, 4);

    API_Attribute attribute;
    struct Case {
        API_AttributeIndex index;
        GSErrCode expected;
    } cases[] = {
        {1, NoError}, {2, APIERR_NOATTRIBUTE}, {3, APIERR_DELETED}, {4, NoError}, {5, APIERR_BADINDEX}};
    for (const Case& c : cases)
        EXPECT_EQ(Get(API_ZoneCatID, c.index, &attribute), c.expected) << "index " << c.index;
    // Read again, because the loop left the record on the failed read of index 5.
    ASSERT_EQ(Get(API_ZoneCatID, 4, &attribute), NoError);
    EXPECT_STREQ(attribute.header.name, "Kitchen");
    EXPECT_EQ(Headless::ReadText(attribute.zoneCat.catCode, API_UniNumberLen), u"KIT");
}

TEST_F(ApiAttributesTest, LayerFlagsAndAMissingLayer) {
    AddLayer(2, APILay_Hidden | 0x0100);
    API_Attribute layer;
    EXPECT_EQ(Get(API_LayerID, 7, &layer), APIERR_BADINDEX);
    EXPECT_EQ(ACAPI_Attribute_Modify(&layer, nullptr), APIERR_BADINDEX);
    EXPECT_EQ(LayerFlags(2), APILay_Hidden | 0x0100);
    ASSERT_EQ(Get(API_LayerID, 2, &layer), NoError);
    // Only the flags change in a record that was read in full, so the name goes back as it came.
    layer.header.flags = 0;
    ASSERT_EQ(ACAPI_Attribute_Modify(&layer, nullptr), NoError);
    EXPECT_EQ(LayerFlags(2), 0);
    EXPECT_EQ(TheModel().layers[2].name, "Layer 2");
}

// Nested unlockers open a layer, and the outer one re-applies the combination to put everything back.
TEST_F(ApiAttributesTest, MakingACombinationCurrentAppliesItsStatesAndModifyingALayerKeepsItCurrent) {
    Headless::Model& model = TheModel();
    AddLayer(2, 0);
    AddLayer(3, 0);
    model.layerCombinations[5] =
        Headless::LayerCombination{5, "Locked plan", {{2, APILay_Locked}, {3, APILay_Hidden}}};
    API_AttributeIndex combination = 5;
    ASSERT_EQ(ACAPI_Environment(APIEnv_ChangeCurrLayerCombID, &combination), NoError);
    EXPECT_EQ(LayerFlags(2), APILay_Locked);
    EXPECT_EQ(LayerFlags(3), APILay_Hidden);

    API_Attribute layer;
    ASSERT_EQ(Get(API_LayerID, 2, &layer), NoError);
    layer.header.flags = 0;
    ASSERT_EQ(ACAPI_Attribute_Modify(&layer, nullptr), NoError);
    API_AttributeIndex current = 0;
    ASSERT_EQ(ACAPI_Environment(APIEnv_GetCurrLayerCombID, &current), NoError);
    EXPECT_EQ(current, 5);
    // Combination 5 is already current, yet asking for it again must write its states. A shortcut
    // for an unchanged index would leave layer 2 at 0.
    ASSERT_EQ(ACAPI_Environment(APIEnv_ChangeCurrLayerCombID, &current), NoError);
    EXPECT_EQ(LayerFlags(2), APILay_Locked);

    combination = 9;
    EXPECT_EQ(ACAPI_Environment(APIEnv_ChangeCurrLayerCombID, &combination), APIERR_BADINDEX);
}

TEST_F(ApiAttributesTest, StorySettingsHandleTheCallerKills) {
    Headless::Model& model = TheModel();
    model.stories = {{-1, u"Basement", -3.0}, {0, u"Ground", 0.0}, {2, u"Second", 6.0}};
    model.currentStory = 2;
    API_StoryInfo info{};
    ASSERT_EQ(ACAPI_Environment(APIEnv_GetStorySettingsID, &info), NoError);
    EXPECT_EQ(info.firstStory, -1);
    EXPECT_EQ(info.lastStory, 2);
    EXPECT_EQ(info.actStory, 2);
    // The handle has one record for each number from the first story to the last: 2 - (-1) + 1 =
    // 4, though only three stories exist. Record i describes story firstStory + i, so record 3 is
    // story 2.
    ASSERT_EQ(BMGetHandleSize(reinterpret_cast<GSConstHandle>(info.data)), 4 * (GSSize)sizeof(API_StoryType));
    EXPECT_EQ((*info.data)[3].level, 6.0);
    EXPECT_EQ(Headless::ReadText((*info.data)[0].uName, API_UniLongNameLen), u"Basement");
    EXPECT_EQ((*info.data)[2].index, 1) << "a gap keeps its number";
    // The caller owns the handle. BMKillHandle takes the address of a GSHandle, hence the copy in
    // a variable of that type.
    GSHandle data = reinterpret_cast<GSHandle>(info.data);
    BMKillHandle(&data);
    EXPECT_EQ(ACAPI_Environment(0x58585858, &info), APIERR_BADPARS);
}

} // namespace
} // namespace HostTest
