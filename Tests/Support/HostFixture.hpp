// HostFixture.hpp - a fresh empty headless project per test, with helpers to add zones, labels and layers.
#pragma once

#include "ACAPinc.hpp"
#include "Host.hpp"
#include "MemoCodec.hpp"
#include "MemoryHandles.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace HostTest {

// Puts the one host that all tests share back to an empty project before each test, and afterwards
// compares the live handle and location counts with those noted at the end of SetUp, so a leak
// fails the test that made it. The parameter builders fill values for an element's params, and the
// element helpers write straight into the host's model and return the guid for later lookups. Host
// state outlives a test, so what SetUp does not reset carries over.
inline Headless::Host& TheHost() {
    return Headless::Host::Get();
}
inline Headless::Model& TheModel() {
    return Headless::Host::Get().model();
}

inline Headless::ParamValue TextParam(const std::string& name, const std::u16string& text) {
    Headless::ParamValue value;
    value.name = name;
    value.type = APIParT_CString;
    value.text = text;
    return value;
}

inline Headless::ParamValue RealParam(const std::string& name, double real) {
    Headless::ParamValue value;
    value.name = name;
    value.type = APIParT_RealNum;
    value.real = real;
    return value;
}

// The caller keeps reals in step with the dimensions: 2 rows by 3 columns go with 6 values.
inline Headless::ParamValue RealsParam(const std::string& name, Int32 rows, Int32 columns,
                                       std::vector<double> reals) {
    Headless::ParamValue value;
    value.name = name;
    value.type = APIParT_RealNum;
    value.typeMod = API_ParArray;
    value.dim1 = rows;
    value.dim2 = columns;
    value.reals = std::move(reals);
    return value;
}

// The texts form a single column, one row each: three texts give dim1 3 and dim2 1, and an empty
// vector gives dim1 0.
inline Headless::ParamValue TextsParam(const std::string& name, std::vector<std::u16string> texts) {
    Headless::ParamValue value;
    value.name = name;
    value.type = APIParT_CString;
    value.typeMod = API_ParArray;
    value.dim1 = static_cast<Int32>(texts.size());
    value.dim2 = 1;
    value.texts = std::move(texts);
    return value;
}

// Each test starts from an empty project (one story 0, layer 1), no handlers, no faults, and must give
// back every handle and location it was handed.
class HostFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Headless::Host& host = TheHost();
        host.faults.Disarm();
        host.faults.ResetCounts();
        host.notifier.Reset();
        host.transcript.Clear();
        host.reportLines.clear();
        host.debugLines.clear();
        host.registry.Clear();
        // This drops whatever resources an earlier test loaded, so a derived fixture has to load
        // its own after calling this SetUp.
        host.resources = Headless::ResourceFile();
        host.NewProject();
        // The counts are taken last, so what the reset itself allocates or frees is not charged to
        // the test. A derived SetUp that does more work takes them again at its end.
        startHandles = Headless::LiveHandleCount();
        startLocations = Headless::LiveLocationCount();
    }

    void TearDown() override {
        TheHost().faults.Disarm();
        TheHost().notifier.Reset();
        EXPECT_EQ(Headless::LiveHandleCount(), startHandles) << "a memo or handle was not released";
        EXPECT_EQ(Headless::LiveLocationCount(), startLocations) << "a library part location was not deleted";
    }

    // A 2 x 2 square zone at (x, 0), so its derived areas are 4.
    static API_Guid AddZone(const std::string& id = "", short floor = 0, API_AttributeIndex layer = 1,
                            const std::u16string& topId = u"A", double x = 0.0) {
        Headless::Element zone;
        zone.type = API_ZoneID;
        zone.id = id;
        zone.floor = floor;
        zone.layer = layer;
        zone.category = 1;
        // The position is the square's centre: x = 3 gives corners from 3 to 5 and the point (4,
        // 1).
        zone.pos = {x + 1, 1};
        zone.polygon = {{x, 0}, {x + 2, 0}, {x + 2, 2}, {x, 2}, {x, 0}};
        zone.areas = Headless::DeriveZoneAreas(zone.polygon);
        zone.params = {TextParam("stApartmentId", topId)};
        return TheModel().Add(std::move(zone)).guid;
    }

    static API_Guid AddLabel(const std::string& id = "", Int32 libInd = 0, short floor = 0,
                             API_AttributeIndex layer = 1) {
        Headless::Element label;
        label.type = API_LabelID;
        label.id = id;
        label.floor = floor;
        label.layer = layer;
        // A positive library index makes a symbol label; the default 0 makes a text label.
        label.labelClass = libInd > 0 ? APILblClass_Symbol : APILblClass_Text;
        label.libInd = libInd;
        return TheModel().Add(std::move(label)).guid;
    }

    static API_Guid AddWall(const std::string& id = "", short floor = 0) {
        Headless::Element wall;
        wall.type = API_WallID;
        wall.id = id;
        wall.floor = floor;
        wall.wallEnd = {4, 0};
        return TheModel().Add(std::move(wall)).guid;
    }

    static void AddLayer(API_AttributeIndex index, Int16 flags, const std::string& name = "") {
        // Assigning by index replaces a layer already there. Without a name, index 3 becomes
        // "Layer 3".
        TheModel().layers[index] =
            Headless::Layer{index, name.empty() ? "Layer " + std::to_string(index) : name, flags};
    }

    // The guid must be one the model can find, because the result is dereferenced directly.
    static Headless::Element& Element(const API_Guid& guid) { return *TheModel().Find(guid); }

    Int64 startHandles = 0;
    Int64 startLocations = 0;
};

} // namespace HostTest
