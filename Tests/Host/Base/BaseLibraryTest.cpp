// BaseLibraryTest.cpp - UniString, Guid, text helpers, byte order, debug output and memory handles.
#include "GSRoot.hpp"
#include "Guid.hpp"
#include "Host.hpp"
#include "IOLocation.hpp"
#include "MemoryHandles.hpp"
#include "UniString.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Tests the base types and helpers that the rest of the host stands on: string conversion and
// formatting, guids in their two forms, text comparison, byte order, debug output and counted
// memory. Most tests are independent value checks, often driven by a table of cases. The debug
// test works on the shared host object and therefore clears it first, while the handle and
// location tests compare live counts with the count at their start.
TEST(BaseUniString, Utf8ConvertsBothWaysIncludingSurrogatePairs) {
    // a, e-acute (2 bytes), euro (3 bytes), G clef (4 bytes, a surrogate pair in UTF-16)
    const char* utf8 = "a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E";
    GS::UniString text(utf8);
    EXPECT_EQ(text.ToStd(), std::u16string(u"a\u00E9\u20AC\U0001D11E"));
    // Length counts UTF-16 units, not characters: one each for the first three characters and two
    // for the clef.
    EXPECT_EQ(text.GetLength(), 5u);
    EXPECT_STREQ(text.ToCStr().Get(), utf8);
    EXPECT_STREQ(GS::UniString(utf8, CC_UTF8).ToCStr(CC_UTF8).Get(), utf8);
    // The cast picks the constructor taking a C string, which must accept null and give an empty
    // text.
    EXPECT_TRUE(GS::UniString(static_cast<const char*>(nullptr)).IsEmpty());
    // A broken sequence keeps its place instead of vanishing.
    EXPECT_EQ(GS::UniString("x\xC3y").ToStd(), std::u16string(u"x\uFFFDy"));
}

// Malformed UTF-8 becomes one U+FFFD per byte that cannot start a character: never a NUL, a lone
// surrogate or a code point past U+10FFFF. A lone surrogate written out becomes U+FFFD the same way.
TEST(BaseUniString, MalformedUtf8AndLoneSurrogatesBecomeReplacementCharacters) {
    // Malformed or borderline bytes with the text expected from them, one replacement character
    // for each rejected byte. For example C0 80 gives two, because neither byte can start a
    // character.
    struct Case {
        const char* utf8;
        std::u16string text;
    };
    const Case cases[] = {
        {"a\xC0\x80z", u"a\uFFFD\uFFFDz"},                 // overlong NUL
        {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},           // overlong slash
        {"\xF0\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // overlong, four bytes
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},           // an encoded high surrogate
        {"\xED\xBF\xBF", u"\uFFFD\uFFFD\uFFFD"},           // an encoded low surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // U+110000
        {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},               // the last code point is fine
        {"\xEF\xBF\xBD", u"\uFFFD"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GS::UniString(c.utf8).ToStd(), c.text) << c.utf8;
    // The literals are split because a hex escape takes in every hex digit that follows, and the
    // letter b would otherwise become part of the number.
    EXPECT_STREQ(GS::UniString(std::u16string(u"a\xD800"
                                              u"b\xDC00"))
                     .ToCStr()
                     .Get(),
                 "a\xEF\xBF\xBD"
                 "b\xEF\xBF\xBD");
}

TEST(BaseUniString, OrdersByCodeUnitsAndComparesExactly) {
    EXPECT_LT(GS::UniString("B"), GS::UniString("a")); // no case folding
    EXPECT_LT(GS::UniString("a"), GS::UniString("ab"));
    EXPECT_FALSE(GS::UniString("ab") < GS::UniString("ab"));
    // By code units U+1D11E (0xD834 0xDD1E) comes before U+FF21, though by code points it comes after.
    EXPECT_LT(GS::UniString("\xF0\x9D\x84\x9E"), GS::UniString("\xEF\xBC\xA1"));
    // A trailing space counts: nothing is trimmed before comparing.
    EXPECT_NE(GS::UniString("T1"), GS::UniString("T1 "));
    EXPECT_EQ(GS::UniString("ab") + GS::UniString("c"), GS::UniString("abc"));
}

TEST(BaseUniString, PrintfFormatsTheConversionsTheAddOnUses) {
    struct Case {
        GS::UniString got;
        const char* want;
    };
    // The numbers are chosen to go past 32 signed bits: -70000000000 needs the l modifier to be
    // honoured, and 4000000000 would turn negative if %u were read as signed. An unknown
    // conversion such as %q is copied as it stands.
    const Case cases[] = {
        {GS::UniString::Printf("Version %s.", "1.0.0"), "Version 1.0.0."},
        {GS::UniString::Printf("%d|%ld|%u|%x|%%", -7, -70000000000L, 4000000000u, 0xBEEFu),
         "-7|-70000000000|4000000000|beef|%"},
        {GS::UniString::Printf("%s and %s", "\xC3\xA9", ""), "\xC3\xA9 and "},
        {GS::UniString::Printf("[%5d][%-3s]", 42, "a"), "[   42][a  ]"},
        {GS::UniString::Printf("no conversions"), "no conversions"},
        {GS::UniString::Printf("%q stays"), "%q stays"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.got.ToCStr().Get(), c.want);
}

TEST(BaseGuid, TextRoundTripsThroughBothGuidTypes) {
    const char* text = "45D7CAFB-970B-4D95-BF7A-697E894006AF";
    GS::Guid guid(text);
    EXPECT_FALSE(guid.IsNull());
    EXPECT_STREQ(guid.ToUniString().ToCStr().Get(), text);
    // The words hold the digits in reading order, so the second and third groups, 970B and 4D95,
    // together make the second word.
    const UInt32 words[4] = {0x45D7CAFBu, 0x970B4D95u, 0xBF7A697Eu, 0x894006AFu};
    EXPECT_EQ(std::memcmp(guid.GetWords(), words, sizeof words), 0);

    API_Guid api = GSGuid2APIGuid(guid);
    EXPECT_EQ(api.time_low, 0x45D7CAFBu);
    // The API type splits the same digits differently: 970B is a field of its own here, and the
    // last pair, AF, ends up in node[5].
    EXPECT_EQ(api.time_mid, 0x970B);
    EXPECT_EQ(api.node[5], 0xAF);
    EXPECT_TRUE(APIGuid2GSGuid(api) == guid);
    EXPECT_STREQ(APIGuidToString(api).ToCStr().Get(), text);
    EXPECT_EQ(APIGuidFromString(text), api);
    EXPECT_EQ(APIGuidFromString("{45d7cafb-970b-4d95-bf7a-697e894006af}"), api); // braces, lower case
}

TEST(BaseGuid, MalformedTextGivesTheNullGuid) {
    // In turn: empty, one digit short, one digit too many, a wrong separator, a letter that is no
    // hex digit, and an opening brace without its closing one.
    for (const char* bad :
         {"", "45D7CAFB-970B-4D95-BF7A-697E894006A", "45D7CAFB-970B-4D95-BF7A-697E894006AFF",
          "45D7CAFB_970B-4D95-BF7A-697E894006AF", "45D7CAFB-970B-4D95-BF7A-697E894006AG",
          "{45D7CAFB-970B-4D95-BF7A-697E894006AF"}) {
        EXPECT_TRUE(GS::Guid(bad).IsNull()) << bad;
        EXPECT_EQ(APIGuidFromString(bad), APINULLGuid) << bad;
    }
    // Null is accepted as well and gives the null guid.
    EXPECT_EQ(APIGuidFromString(nullptr), APINULLGuid);
}

TEST(BaseText, CHCompareTextsHonoursCaseTypeAndLengths) {
    struct Case {
        const char* a;
        const char* b;
        // A length of -1 compares up to the terminator; a length of 3 makes abcX and abcY equal,
        // because the last letter is not looked at. A case type of 1 ignores case, 0 does not.
        Int32 lenA, lenB, caseType;
        int sign;
    };
    const Case cases[] = {
        {"stApartmentId", "stApartmentId", -1, -1, 0, 0},
        {"stApartmentId", "STAPARTMENTID", -1, -1, 0, 1}, // 's' > 'S'
        {"stApartmentId", "STAPARTMENTID", -1, -1, 1, 0},
        {"abc", "abd", -1, -1, 0, -1},
        {"ab", "abc", -1, -1, 0, -1},
        {"abcX", "abcY", 3, 3, 0, 0},
        {"\xC3\xA9", "\xC3\x89", -1, -1, 1, 1}, // only ASCII letters fold
        {"", "", -1, -1, 0, 0},
    };
    for (const Case& c : cases) {
        Int32 r = CHCompareTexts(c.a, c.b, c.lenA, c.lenB, c.caseType, CC_UTF8);
        // Reduced to -1, 0 or 1, because only the sign of the result is promised, not its size.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b << " case " << c.caseType;
    }
}

TEST(BaseText, ValueToStrWritesDecimalOrRefusesASmallBuffer) {
    char buffer[256];
    EXPECT_EQ(GS::valuetostr(-2130247679, buffer, sizeof buffer), NoError);
    EXPECT_STREQ(buffer, "-2130247679");
    // The smallest buffer that fits: one digit and the terminator.
    EXPECT_EQ(GS::valuetostr(0, buffer, 2), NoError);
    EXPECT_STREQ(buffer, "0");
    // Filled with x so that the empty string below proves the refused call wrote a terminator
    // instead of leaving the old content.
    char small[3] = {'x', 'x', 'x'};
    EXPECT_NE(GS::valuetostr(-12, small, sizeof small), NoError); // needs 4 with the terminator
    EXPECT_STREQ(small, "");
}

TEST(BaseByteOrder, IVLongSwapsOnlyForAForeignSign) {
    Int32 value = 0x01020304;
    // The Mac sign counts as native here and leaves the value alone. The Windows sign reverses the
    // four bytes, turning 01 02 03 04 into 04 03 02 01.
    IVLong(GS::Mac_Platform_Sign, &value);
    EXPECT_EQ(value, 0x01020304);
    IVLong(GS::Win_Platform_Sign, &value);
    EXPECT_EQ(value, 0x04030201);
    Int32 one = 0x01000000;
    IVLong(GS::Win_Platform_Sign, &one);
    EXPECT_EQ(one, 1);
    bool flag = true;
    // A flag must keep its value even under the foreign sign.
    IVBool(GS::Win_Platform_Sign, &flag);
    EXPECT_TRUE(flag);
}

TEST(BaseDebug, DBPrintfKeepsOneLinePerLineFeed) {
    Headless::Host& host = Headless::Host::Get();
    // The host object is shared by the whole process, so lines from earlier tests are removed
    // before counting.
    host.debugLines.clear();
    host.transcript.Clear();
    DBPrintf("FC: %s failed.\n", "Initialize()");
    DBPrintf("two\nlines\n");
    // Without a line feed the text still has to appear as a line of its own by the time the lines
    // are read.
    DBPrintf("unterminated %d", 5);
    EXPECT_EQ(host.debugLines,
              (std::vector<std::string>{"FC: Initialize() failed.", "two", "lines", "unterminated 5"}));
    auto events = host.transcript.OfKind("debug");
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].text, "FC: Initialize() failed.");
    EXPECT_EQ(events[0].data["text"], "FC: Initialize() failed.");
}

TEST(BaseHandles, ReallocKeepsContentZeroesNewBytesAndCountsLiveHandles) {
    // Counts are compared with this starting value rather than with zero, so handles left alive
    // elsewhere do not upset the test.
    const Int64 start = Headless::LiveHandleCount();
    GSHandle h = BMAllocateHandle(4, ALLOCATE_CLEAR, 0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(Headless::LiveHandleCount(), start + 1);
    EXPECT_EQ(BMGetHandleSize(h), 4);
    std::memcpy(*h, "abcd", 4);

    // Resizing returns the same handle, but the block behind it may move. The content is therefore
    // read through *h again after each call.
    ASSERT_EQ(BMReallocHandle(h, 8, 0, 0), h);
    EXPECT_EQ(BMGetHandleSize(h), 8);
    // Growing from 4 to 8 keeps abcd and sets the four new bytes to zero, although no clear flag
    // is passed.
    EXPECT_EQ(std::memcmp(*h, "abcd\0\0\0\0", 8), 0);
    ASSERT_EQ(BMReallocHandle(h, 2, 0, 0), h);
    EXPECT_EQ(BMGetHandleSize(h), 2);
    EXPECT_EQ(std::memcmp(*h, "ab", 2), 0);

    // A size of zero still gives a real handle with a block pointer that is not null; it counts as
    // live and has to be killed like any other.
    GSHandle empty = BMAllocateHandle(0, 0, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_NE(*empty, nullptr);
    EXPECT_EQ(BMGetHandleSize(empty), 0);
    EXPECT_EQ(Headless::LiveHandleCount(), start + 2);

    BMKillHandle(&h);
    EXPECT_EQ(h, nullptr);
    BMKillHandle(&h); // a killed handle is null: killing it again is nothing
    BMKillHandle(&empty);
    EXPECT_EQ(Headless::LiveHandleCount(), start);
    // A negative size is refused with null, and a null handle has size 0.
    EXPECT_EQ(BMAllocateHandle(-1, 0, 0), nullptr);
    EXPECT_EQ(BMGetHandleSize(nullptr), 0);
}

TEST(BaseHandles, LocationsAreCounted) {
    // Relative to the start, as with the handles. Creating a location adds one and deleting it
    // takes that one away, which lets a leaked location show up in the count.
    const Int64 start = Headless::LiveLocationCount();
    auto* location = new IO::Location(GS::UniString("/library/Stamp.gsm"));
    EXPECT_EQ(Headless::LiveLocationCount(), start + 1);
    EXPECT_STREQ(location->GetPath().ToCStr().Get(), "/library/Stamp.gsm");
    delete location;
    EXPECT_EQ(Headless::LiveLocationCount(), start);
}

} // namespace
