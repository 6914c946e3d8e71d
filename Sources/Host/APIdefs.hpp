// APIdefs.hpp - the Add-On API's records, element and attribute types, and the codes the add-on tests.
#pragma once

#include "Array.hpp"
#include "GSRoot.hpp"
#include "Guid.hpp"
#include "HashSet.hpp"
#include "HashTable.hpp"
#include "UniString.hpp"

namespace IO {
class Location; // a library part's file location, handed out by ACAPI_LibPart_Search; the caller deletes it
}

// ---- Error codes the add-on tests by value -------------------------------------------------------------
constexpr GSErrCode APIERR_GENERAL = static_cast<GSErrCode>(0x81060001);
constexpr GSErrCode APIERR_BADPARS = static_cast<GSErrCode>(0x81060002);
constexpr GSErrCode APIERR_BADINDEX = static_cast<GSErrCode>(0x81060065); // no such attribute index (layer)
constexpr GSErrCode APIERR_NOATTRIBUTE = static_cast<GSErrCode>(0x81060066); // attribute index is free
constexpr GSErrCode APIERR_LOCKEDELEM = static_cast<GSErrCode>(0x81060068);  // the element itself is locked
constexpr GSErrCode APIERR_NOSEL = static_cast<GSErrCode>(0x810600CE);       // the selection is empty
constexpr GSErrCode APIERR_LOCKEDLAYER = static_cast<GSErrCode>(0x810600CF); // the element's layer is locked
constexpr GSErrCode APIERR_OBSERVED = static_cast<GSErrCode>(0x810600DE);  // the element is observed already
constexpr GSErrCode APIERR_NOTLINKED = static_cast<GSErrCode>(0x810600DF); // the two elements are not linked
constexpr GSErrCode APIERR_DELETED = static_cast<GSErrCode>(0x8106012E);   // the element no longer exists
constexpr GSErrCode APIERR_NOTMINE = static_cast<GSErrCode>(0x8106012F);   // outside the user's workspace
constexpr GSErrCode APIERR_HIDDENLAYER = static_cast<GSErrCode>(0x81060130); // the element's layer is hidden
constexpr GSErrCode APIERR_BADMEMO = static_cast<GSErrCode>(0x81060131);     // a parameter value is malformed
constexpr GSErrCode APIERR_GROUPED = static_cast<GSErrCode>(0x81060132);     // grouped, groups not suspended
constexpr GSErrCode APIERR_BADNAME = static_cast<GSErrCode>(0x81060133);     // no library part of that id
constexpr GSErrCode APIERR_NOTREGISTERED = static_cast<GSErrCode>(0x81060134); // no such registration

// ---- Elements ------------------------------------------------------------------------------------------
enum API_ElemTypeID : Int16 {
    API_ZombieElemID = 0,
    API_WallID = 1,
    API_LabelID = 16,
    API_ZoneID = 17,
};
using API_ElemVariationID = Int32;
constexpr API_ElemVariationID APIVarId_Generic = 0;

struct API_ElemType {
    API_ElemTypeID typeID;
    API_ElemVariationID variationID;
};

using API_AttributeIndex = Int32;

struct API_Coord {
    double x;
    double y;
};

struct API_Elem_Head {
    API_ElemTypeID typeID;
    API_ElemVariationID variationID;
    API_Guid guid;
    short floorInd; // the story
    API_AttributeIndex layer;
    short lockFlag;     // nonzero: the element is locked
    bool hasMemo;       // Create: the record comes with a memo
    API_Guid groupGuid; // the group the element belongs to, or APINULLGuid
};

constexpr USize API_UniLongNameLen = 256;
constexpr USize API_UniNumberLen = 32;

struct API_Polygon {
    Int32 nCoords;
    Int32 nSubPolys;
    Int32 nArcs;
};

struct API_ZoneType {
    API_Elem_Head head;
    GS::uchar_t roomName[API_UniLongNameLen];
    GS::uchar_t roomNoStr[API_UniNumberLen];
    API_AttributeIndex catInd; // the zone category, numbered from 1
    API_Coord pos;             // the zone stamp's position
    API_Polygon poly;
};

using API_LblClassID = UInt32;
constexpr API_LblClassID APILblClass_Text = 0x54455854;   // 'TEXT'
constexpr API_LblClassID APILblClass_Symbol = 0x53594D42; // 'SYMB'

struct API_LabelType {
    API_Elem_Head head;
    API_LblClassID labelClass;
    API_ElemType parentType;
    API_Guid parent; // the element the label is attached to, or APINULLGuid
    API_Coord begC;
    API_Coord midC;
    API_Coord endC;
    struct {
        Int32 libInd; // the symbol's library part index
    } u_symbol;
};

struct API_WallType {
    API_Elem_Head head;
    API_Coord begC;
    API_Coord endC;
    double thickness;
};

// One element record; every kind starts with the header.
union API_Element {
    API_Elem_Head header;
    API_ZoneType zone;
    API_LabelType label;
    API_WallType wall;
};

// ---- Additional parameters and memos -------------------------------------------------------------------
enum API_AddParID : Int32 {
    APIParT_Integer = 1,
    APIParT_Length = 2,
    APIParT_RealNum = 4,
    APIParT_Boolean = 6,
    APIParT_CString = 12,
};
enum API_ParTypeModifier : Int32 { API_ParSimple = 0, API_ParArray = 2 };

constexpr USize API_NameLen = 32;
constexpr USize API_AddParStrLen = 256; // capacity of a string value, terminator included

// One library part parameter. Arrays of reals hold dim1 x dim2 doubles row after row; arrays of strings
// hold dim1 zero-terminated UTF-16 strings packed one after the other.
struct API_AddParType {
    char name[API_NameLen];
    API_AddParID typeID;
    Int32 typeMod;
    Int32 dim1; // rows
    Int32 dim2; // columns
    union {
        double real;
        GS::uchar_t uStr[API_AddParStrLen];
        GSHandle array;
    } value;
};

// Element memo: handles owned by whoever filled the memo, released with ACAPI_DisposeElemMemoHdls
// (which also frees the array handles inside params).
struct API_ElementMemo {
    API_Coord** coords; // 1-based polygon coordinates
    Int32** pends;      // subpolygon ends
    UInt32** vertexIDs;
    API_AddParType** params;
};

constexpr UInt64 APIMemoMask_Polygon = 1;
constexpr UInt64 APIMemoMask_AddPars = 4;
constexpr UInt64 APIMemoMask_All = 0x3FFFFFFFBFFFFFFFull;

struct API_ElementUserData {
    Int32 dataVersion;
    GSHandle dataHdl;
};

// ---- Quantities ----------------------------------------------------------------------------------------
// The zone's calculated values, all reals; the add-on reads places 1, 14, 17, 18 and 26.
struct API_ZoneQuantity {
    double area;           // 1: measured area (the polygon's area)
    double perimeter;      // 2
    double holesPerimeter; // 3
    double wallsPerimeter; // 4
    double allCorners;     // 5
    double concaveCorners; // 6
    double wallsSurface;   // 7
    double doorsWidth;     // 8
    double doorsSurface;   // 9
    double windowsWidth;   // 10
    double windowsSurface; // 11
    double baseLevel;      // 12
    double floorThickness; // 13
    double netArea;        // 14: area inside the walls
    double netPerimeter;   // 15
    double volume;         // 16
    double reducedArea;    // 17: net area reduced for low ceilings
    double floorArea;      // 18: area of finished floor
    double ceilingArea;    // 19
    double wallsArea;      // 20
    double columnsArea;    // 21
    double fillsArea;      // 22
    double holesArea;      // 23
    double coverFillsArea; // 24
    double grossArea;      // 25
    double insetArea;      // 26: niches and door recesses that add to the net area
};

struct API_Quantities {
    API_ZoneQuantity* zone;
};

// A nonzero field selects that quantity.
struct API_QuantitiesMask {
    API_ZoneQuantity zone;
};

struct API_QuantityPar {
    double minOpeningSize;
};

// ---- Element filters and links -------------------------------------------------------------------------
using API_ElemFilterFlags = GSFlags;
constexpr API_ElemFilterFlags APIFilt_None = 0;
constexpr API_ElemFilterFlags APIFilt_OnVisLayer = 2;
constexpr API_ElemFilterFlags APIFilt_OnActFloor = 4;
constexpr API_ElemFilterFlags APIFilt_InMyWorkspace = 16;
constexpr API_ElemFilterFlags APIFilt_FromFloorplan = 0x10000000;

// ---- Element tools -------------------------------------------------------------------------------------
using API_ToolCmdID = UInt32;
constexpr API_ToolCmdID APITool_Unlock = 0x554C434B;        // 'ULCK'
constexpr API_ToolCmdID APITool_Lock = 0x4C4F434B;          // 'LOCK'
constexpr API_ToolCmdID APITool_SuspendGroups = 0x53555350; // 'SUSP': switches suspend-groups over

// ---- Notifications -------------------------------------------------------------------------------------
enum API_NotifyElementID : Int32 {
    APINotifyElement_EndEvents = -2,
    APINotifyElement_BeginEvents = -1,
    APINotifyElement_New = 1,
    APINotifyElement_Copy = 2,
    APINotifyElement_Change = 3,
    APINotifyElement_Edit = 4,
    APINotifyElement_Delete = 5,
    APINotifyElement_Undo_Created = 6,
    APINotifyElement_Undo_Modified = 7,
    APINotifyElement_Undo_Deleted = 8,
    APINotifyElement_Redo_Created = 9,
    APINotifyElement_Redo_Modified = 10,
    APINotifyElement_Redo_Deleted = 11,
    APINotifyElement_UndoRedo_Links = 12,
    APINotifyElement_Recalculated = 13,
};

struct API_NotifyElementType {
    API_NotifyElementID notifID;
    API_Elem_Head elemHead;
};

using API_NotifyEventID = Int32;
constexpr API_NotifyEventID APINotify_New = 1;
constexpr API_NotifyEventID APINotify_NewAndReset = 2;
constexpr API_NotifyEventID APINotify_Open = 4;
constexpr API_NotifyEventID APINotify_Close = 8;

struct API_ToolBoxItem {
    API_ElemType type;
    Int32 flags;
};

// ---- Attributes ----------------------------------------------------------------------------------------
enum API_AttrTypeID : Int32 {
    API_ZombieAttrID = 0,
    API_LayerID = 2,
    API_ZoneCatID = 8,
    API_LayerCombID = 11,
};

constexpr Int16 APILay_Hidden = 0x0001;
constexpr Int16 APILay_Locked = 0x0002;

struct API_Attr_Head {
    API_AttrTypeID typeID;
    API_AttributeIndex index;
    Int16 flags;                   // layers: APILay_Hidden, APILay_Locked and further bits
    char name[API_UniLongNameLen]; // 8-bit (UTF-8) name
};

struct API_LayerType {
    API_Attr_Head head;
    Int32 conClassId;
};

struct API_ZoneCatType {
    API_Attr_Head head;
    GS::uchar_t catCode[API_UniNumberLen];
};

struct API_LayerCombType {
    API_Attr_Head head;
};

union API_Attribute {
    API_Attr_Head header;
    API_LayerType layer;
    API_ZoneCatType zoneCat;
    API_LayerCombType layerComb;
};

struct API_AttributeDefExt {
    GSHandle unused;
};

// ---- Library parts -------------------------------------------------------------------------------------
struct API_LibPart {
    Int32 index;       // library index, from 1
    char ownUnID[128]; // the part's unique id
    GS::uchar_t docu_UName[API_UniLongNameLen];
    IO::Location* location; // filled by the search; the caller deletes it
};

// ---- Environment, interface and menus ------------------------------------------------------------------
using API_EnvironmentID = UInt32;
constexpr API_EnvironmentID APIEnv_GetStorySettingsID = 0x4753544F;    // 'GSTO': par1 API_StoryInfo*
constexpr API_EnvironmentID APIEnv_GetCurrLayerCombID = 0x47434C43;    // 'GCLC': par1 API_AttributeIndex*
constexpr API_EnvironmentID APIEnv_IsSuspendGroupOnID = 0x49535347;    // 'ISSG': par1 bool*
constexpr API_EnvironmentID APIEnv_ChangeCurrLayerCombID = 0x43434C43; // 'CCLC': par1 API_AttributeIndex*

struct API_StoryType {
    short index;
    double level;
    GS::uchar_t uName[API_UniLongNameLen];
};

struct API_StoryInfo {
    short firstStory;
    short lastStory;
    short actStory;
    API_StoryType** data; // lastStory - firstStory + 1 entries; the caller kills the handle
};

using API_GoodiesID = UInt32;
constexpr API_GoodiesID APIAny_GetBuiltInLibpartUnIdID =
    0x474C5549; // 'GLUI': par1 resource id, par2 char[128]

using API_InterfaceID = UInt32;
constexpr API_InterfaceID APIIo_GetMenuItemFlagsID =
    0x474D4946; // 'GMIF': par1 API_MenuItemRef*, par2 GSFlags*
constexpr API_InterfaceID APIIo_SetMenuItemFlagsID = 0x534D4946; // 'SMIF'

constexpr GSFlags API_MenuItemChecked = 0x2;

struct API_MenuItemRef {
    short menuResID;
    short itemIndex;
};

struct API_MenuParams {
    API_MenuItemRef menuItemRef;
};

enum APIMenuCodeID : short { MenuCode_Palettes = 12, MenuCode_UserDef = 17 };
constexpr GSFlags MenuFlag_Default = 0;
constexpr GSFlags MenuFlag_SeparatorBefore = 1;

// ---- Selection -----------------------------------------------------------------------------------------
enum API_SelTypeID : Int32 { API_SelEmpty = 0, API_SelElems = 1 };
enum API_SelRelativeTo : Int32 { API_InsidePartially = 0 };

struct API_SelectionInfo {
    API_SelTypeID typeID;
    Int32 sel_nElem;
};

enum API_NeigID : Int32 { APINeig_None = 0, APINeig_Wall = 1, APINeig_Label = 16, APINeig_Zone = 17 };

struct API_Neig {
    API_NeigID neigID;
    API_Guid guid;
    Int32 inIndex;
};

// ---- Palettes ------------------------------------------------------------------------------------------
enum API_PaletteMessageID : Int32 {
    APIPalMsg_ClosePalette = 1,
    APIPalMsg_HidePalette_Begin = 2,
    APIPalMsg_HidePalette_End = 3,
    APIPalMsg_DisableItems_Begin = 4,
    APIPalMsg_DisableItems_End = 5,
    APIPalMsg_OpenPalette = 6,
    APIPalMsg_IsPaletteVisible = 7,
};
constexpr GSFlags API_PalEnabled_FloorPlan = 1;

// ---- Add-on environment --------------------------------------------------------------------------------
enum API_AddonType : Int32 { APIAddon_DontRegister = 0, APIAddon_Normal = 1, APIAddon_Preload = 2 };

struct API_AddOnInfo {
    GS::UniString name;
    GS::UniString description;
};

struct API_EnvirParams {
    API_AddOnInfo addOnInfo;
};

// ---- Callbacks -----------------------------------------------------------------------------------------
using APIMenuCommandProc = GSErrCode(const API_MenuParams* menuParams);
using APIElementEventHandlerProc = GSErrCode(const API_NotifyElementType* elemType);
using APIProjectEventHandlerProc = GSErrCode(API_NotifyEventID notifID, Int32 param);
using APIPaletteControlCallBackProc = GSErrCode(Int32 referenceID, API_PaletteMessageID messageID,
                                                GS::IntPtr param);
