// ACAPinc.hpp - the Add-On API functions the add-on calls, and the entry points it exports to the host.
#pragma once

#include "APIdefs.hpp"

#include <functional>

// ---- Entry points the add-on exports (called by the host in this order) --------------------------------
extern "C" {
API_AddonType CheckEnvironment(API_EnvirParams* envir);
GSErrCode RegisterInterface(void);
GSErrCode Initialize(void);
GSErrCode FreeData(void);
}

// ---- Resources -----------------------------------------------------------------------------------------
GSResModule ACAPI_GetOwnResModule();

// ---- Registration and installation ---------------------------------------------------------------------
GSErrCode ACAPI_Register_Menu(short menuStrResID, short promptStrResID, APIMenuCodeID menuPosCode,
                              GSFlags menuFlags);
GSErrCode ACAPI_Register_BuiltInLibrary();
GSErrCode ACAPI_Install_MenuHandler(short menuStrResID, APIMenuCommandProc* handlerProc);
GSErrCode ACAPI_RegisterModelessWindow(Int32 referenceID, APIPaletteControlCallBackProc* callBackProc,
                                       GSFlags controlFlags, const API_Guid& paletteGuid);
GSErrCode ACAPI_UnregisterModelessWindow(Int32 referenceID);

// ---- Notifications -------------------------------------------------------------------------------------
GSErrCode ACAPI_Notify_CatchProjectEvent(GSFlags eventMask, APIProjectEventHandlerProc* handlerProc);
// A null handler removes the observer handler; observers stay on the elements.
GSErrCode ACAPI_Notify_InstallElementObserver(APIElementEventHandlerProc* handlerProc);
GSErrCode ACAPI_Notify_CatchNewElement(const API_ToolBoxItem* elemType,
                                       APIElementEventHandlerProc* handlerProc);
// Inside a notification: the element's previous state (change, edit) or the copy's source (copy).
// memo may be null; when given, the caller disposes it.
GSErrCode ACAPI_Notify_GetParentElement(API_Element* element, API_ElementMemo* memo, UInt64 mask,
                                        API_ElementUserData* userData);

// ---- Element database ----------------------------------------------------------------------------------
GSErrCode ACAPI_Element_GetElemList(API_ElemTypeID typeID, GS::Array<API_Guid>* elemList,
                                    API_ElemFilterFlags filterBits = APIFilt_None,
                                    const API_Guid& containerGuid = APINULLGuid);
// element->header.guid names the element.
GSErrCode ACAPI_Element_Get(API_Element* element, UInt32 mask = 0);
GSErrCode ACAPI_Element_GetHeader(API_Elem_Head* header, UInt32 mask = 0);
// The caller owns the filled memo and disposes it with ACAPI_DisposeElemMemoHdls.
GSErrCode ACAPI_Element_GetMemo(const API_Guid& guid, API_ElementMemo* memo, UInt64 mask = APIMemoMask_All);
// element->header.typeID names the tool. The caller owns the filled memo.
GSErrCode ACAPI_Element_GetDefaults(API_Element* element, API_ElementMemo* memo);
GSErrCode ACAPI_Element_GetQuantities(API_Guid elemGuid, const API_QuantityPar* params,
                                      API_Quantities* quantities, const API_QuantitiesMask* mask);
bool ACAPI_Element_Filter(const API_Guid& guid, API_ElemFilterFlags filterBits,
                          API_ElemVariationID variationID = APIVarId_Generic,
                          const API_Guid& parentGuid = APINULLGuid);
// Writes the new element's GUID into element->header.guid. The memo stays the caller's.
GSErrCode ACAPI_Element_Create(API_Element* element, API_ElementMemo* memo);
// Changes the fields that mask marks (nonzero bytes) and the memo parts that memoMask selects.
GSErrCode ACAPI_Element_Change(API_Element* element, const API_Element* mask, const API_ElementMemo* memo,
                               UInt64 memoMask, bool withdel);
GSErrCode ACAPI_Element_Delete(const GS::Array<API_Guid>& elemGuids);
GSErrCode ACAPI_Element_Tool(const GS::Array<API_Guid>& elemGuids, API_ToolCmdID command, void* par);
void ACAPI_DisposeElemMemoHdls(API_ElementMemo* memo);

// ---- Links and observers -------------------------------------------------------------------------------
GSErrCode ACAPI_Element_Link(const API_Guid& guid_linkFrom, const API_Guid& guid_linkTo, GSFlags linkFlags);
GSErrCode ACAPI_Element_Unlink(const API_Guid& guid_linkFrom, const API_Guid& guid_linkTo);
// The elements the given one links to, in the order the links were made.
GSErrCode ACAPI_Element_GetLinks(const API_Guid& guid_linkFrom, GS::Array<API_Guid>* guids_linkTo);
GSErrCode ACAPI_Element_AttachObserver(const API_Guid& elemGuid, GSFlags notifyFlags);
GSErrCode ACAPI_Element_DetachObserver(const API_Guid& elemGuid);

// ---- Selection -----------------------------------------------------------------------------------------
GSErrCode ACAPI_Selection_Get(API_SelectionInfo* selectionInfo, GS::Array<API_Neig>* selNeigs,
                              bool onlyEditable, bool ignorePartialSelection = true,
                              API_SelRelativeTo relativeTo = API_InsidePartially);
GSErrCode ACAPI_Goodies_NeigIDToElemType(API_NeigID neigID, API_ElemTypeID& typeID);

// ---- Undo and teamwork ---------------------------------------------------------------------------------
GSErrCode ACAPI_CallUndoableCommand(const GS::UniString& undoString,
                                    const std::function<GSErrCode()>& command);
GSErrCode ACAPI_TeamworkControl_ReserveElements(const GS::Array<API_Guid>& elemGuids,
                                                GS::HashTable<API_Guid, short>* conflicts,
                                                bool enableDialogs);

// ---- Attributes and library ----------------------------------------------------------------------------
GSErrCode ACAPI_Attribute_GetNum(API_AttrTypeID typeID, API_AttributeIndex* count);
// attribute->header.typeID and .index name the attribute.
GSErrCode ACAPI_Attribute_Get(API_Attribute* attribute);
GSErrCode ACAPI_Attribute_Modify(API_Attribute* attribute, API_AttributeDefExt* defs);
GSErrCode ACAPI_Goodies(API_GoodiesID code, void* par1 = nullptr, void* par2 = nullptr);
// Finds the part by ownUnID; fills index and location (the caller deletes location).
GSErrCode ACAPI_LibPart_Search(API_LibPart* ancestor, bool createIfMissing, bool onlyPlaceholder = false);
// The part's default parameters; *addPars is a new handle owned by the caller (ACAPI_DisposeAddParHdl).
GSErrCode ACAPI_LibPart_GetParams(Int32 libInd, double* a, double* b, Int32* addParNum,
                                  API_AddParType*** addPars);
void ACAPI_DisposeAddParHdl(API_AddParType*** addPars);

// ---- Environment, interface, preferences, report -------------------------------------------------------
GSErrCode ACAPI_Environment(API_EnvironmentID code, void* par1 = nullptr, void* par2 = nullptr);
GSErrCode ACAPI_Interface(API_InterfaceID code, void* par1 = nullptr, void* par2 = nullptr);
// With data and platformSign null: only the stored version and size. nByte in: room in data; out: stored
// size.
GSErrCode ACAPI_GetPreferences_Platform(Int32* version, GSSize* nByte, void* data,
                                        unsigned short* platformSign);
GSErrCode ACAPI_SetPreferences(Int32 version, GSSize nByte, const void* data);
void ACAPI_WriteReport(const char* format, bool withDial, ...);
