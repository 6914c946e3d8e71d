// FacetCheck.cpp - the six facets: entity, attribute, classification, property, material and partOf.
#include "FacetCheck.hpp"

#include <map>
#include <set>

namespace Headless::Ids {

using Ifc::StepEntity;
using Ifc::StepValue;

namespace {

// A name as a report writes it: a simple value as it is, a restriction in words.
std::string NameText(const IdsValue& v) { return v.present && !v.restricted ? v.simple : v.Text(); }

// The text that goes with Fail and Absent is a predicate about the element, such as "is not
// classified". Absent is for an element that has nothing of the kind the facet asks about, Fail
// for one that has something that does not fit.
FacetResult Pass() { return {FacetOutcome::Pass, ""}; }
FacetResult Fail(std::string found) { return {FacetOutcome::Fail, std::move(found)}; }
FacetResult Absent(std::string found) { return {FacetOutcome::Absent, std::move(found)}; }

// A type id of 0 stands for no type object; callers get a null pointer then and must test for it.
const StepEntity* TypeObjectOf(const ModelIndex& model, const StepEntity& element) {
    const StepId type = model.TypeObject(element.id);
    return type == 0 ? nullptr : model.File().Find(type);
}

// The predefined type IDS reads: the type object's, else the element's own. USERDEFINED also stands for
// the text the object or its type gives (ObjectType, ElementType, ProcessType): either matches.
std::vector<std::string> PredefinedTypes(const ModelIndex& model, const StepEntity& element) {
    // Takes the first of userNames that holds a text and puts it before USERDEFINED itself. With
    // ObjectType "Screen" the result is {"Screen", "USERDEFINED"}, so a report that quotes the
    // front entry shows the more telling one. The list is empty if the attribute is missing or is
    // not an enumeration value.
    auto own = [&model](const StepEntity& e, std::initializer_list<const char*> userNames) {
        std::vector<std::string> out;
        const StepValue* value = model.Attribute(e, "PredefinedType");
        if (value == nullptr || value->kind != StepValue::Kind::Enum) return out;
        if (value->text == "USERDEFINED")
            for (const char* name : userNames)
                if (std::string text = model.TextAttribute(e, name); !text.empty()) {
                    out.push_back(text);
                    break;
                }
        out.push_back(value->text);
        return out;
    };
    // The type's list is used alone as soon as it holds anything; the two lists are never merged.
    // The element's own value counts only if there is no type object or the type gives no
    // predefined type.
    if (const StepEntity* type = TypeObjectOf(model, element); type != nullptr)
        if (auto t = own(*type, {"ElementType", "ProcessType", "ResourceType"}); !t.empty()) return t;
    return own(element, {"ObjectType", "ElementType", "ProcessType", "ResourceType"});
}

// The entity names an IDS may call the element: its own, and in IFC2X3 the name after its type object.
std::vector<std::string> EntityNames(const ModelIndex& model, const StepEntity& element) {
    std::vector<std::string> names{element.type};
    const StepEntity* type = nullptr;
    for (const TypeMapping& m : model.Schema().TypeMappings())
        if (m.occurrence == element.type) {
            // The type object is looked up only when a mapping names this entity, so elements
            // without a mapping cost no lookup. A mapping adds its name only if the type object is
            // of exactly the mapped type; the element's own name stays in the list either way.
            if (type == nullptr) type = TypeObjectOf(model, element);
            if (type != nullptr && type->type == m.type) names.push_back(m.idsName);
        }
    return names;
}

// Both parts have to match, though each may do so through any of its alternatives. Serves the
// element itself in CheckEntity and the wholes above it in CheckPartOf.
bool EntityMatches(const IdsValue& name, const IdsValue& predefinedType, const ModelIndex& model,
                   const StepEntity& element) {
    bool named = false;
    for (const std::string& n : EntityNames(model, element))
        named = named || SatisfiesText(name, n);
    if (!named) return false;
    // A facet without a predefined type is content with the name. One that has it also turns down
    // elements that give no predefined type, since the loop below then has nothing to try.
    if (!predefinedType.present) return true;
    for (const std::string& type : PredefinedTypes(model, element))
        if (SatisfiesText(predefinedType, type)) return true;
    return false;
}

// Does not answer Absent, because an element always has an entity. The report names the element's
// own type even where a mapped name was tried too.
FacetResult CheckEntity(const Facet& facet, const ModelIndex& model, const StepEntity& element) {
    if (EntityMatches(facet.name, facet.predefinedType, model, element)) return Pass();
    std::string found = "is " + element.type;
    if (facet.predefinedType.present) {
        const auto types = PredefinedTypes(model, element);
        found += types.empty() ? " without a predefined type" : " of predefined type '" + types.front() + "'";
    }
    return Fail(found);
}

// Decides whether an attribute counts as given at all. Null, derived, the empty text and the empty
// list do not. A typed value is judged by the one value it wraps, so IFCLABEL('') is unpopulated
// too, while a number 0 or a false counts as given.
bool Populated(const StepValue* value) {
    if (value == nullptr || value->kind == StepValue::Kind::Null || value->kind == StepValue::Kind::Derived)
        return false;
    if (value->kind == StepValue::Kind::Text) return !value->text.empty();
    if (value->kind == StepValue::Kind::List) return !value->items.empty();
    if (value->kind == StepValue::Kind::Typed && value->items.size() == 1) return Populated(&value->items[0]);
    return true;
}

// Goes through the schema's attributes of the entity, so a name pattern can match several. One
// populated attribute that meets the value is enough, unlike in CheckProperty, where each matching
// property has to.
FacetResult CheckAttribute(const Facet& facet, const ModelIndex& model, const StepEntity& element) {
    const SchemaEntity* entity = model.Schema().Entity(element.type);
    std::string found;
    bool any = false;
    if (entity != nullptr)
        for (const SchemaAttribute& a : entity->attributes) {
            if (a.derived || !SatisfiesText(facet.name, a.name)) continue;
            const StepValue* value = element.Arg(a.position);
            // An unpopulated attribute is passed over as if it did not exist. If no other one
            // matches, the answer is Absent and not Fail.
            if (!Populated(value)) continue;
            any = true;
            const ModelValue v = model.Value(*value, a.typeName);
            if (!facet.value.present || Satisfies(facet.value, v)) return Pass();
            // Only the first mismatch is kept for the report; the loop goes on, as a later
            // attribute may still pass.
            if (found.empty()) found = a.name + " is " + v.Describe();
        }
    // An entity the schema does not know ends here as well, since none of its attributes could be
    // tried.
    if (!any) return Absent("has no " + (facet.name.restricted ? "attribute " + facet.name.Text() : facet.name.simple));
    return Fail(found);
}

// Every value a property holds: one for a single value, each of a list, an enumeration, bounds or a table.
std::vector<const StepValue*> PropertyValues(const ModelIndex& model, const StepEntity& property, bool* supported) {
    // Maps each kind of property or quantity to the attributes that hold its values. A kind not
    // listed, such as IFCCOMPLEXPROPERTY, leaves *supported false, which CheckProperty turns into
    // a failure of its own.
    static const std::pair<const char*, std::vector<const char*>> kinds[] = {
        {"IFCPROPERTYSINGLEVALUE", {"NominalValue"}},
        {"IFCPROPERTYENUMERATEDVALUE", {"EnumerationValues"}},
        {"IFCPROPERTYLISTVALUE", {"ListValues"}},
        {"IFCPROPERTYBOUNDEDVALUE", {"UpperBoundValue", "LowerBoundValue", "SetPointValue"}},
        {"IFCPROPERTYTABLEVALUE", {"DefiningValues", "DefinedValues"}},
        {"IFCQUANTITYLENGTH", {"LengthValue"}},
        {"IFCQUANTITYAREA", {"AreaValue"}},
        {"IFCQUANTITYVOLUME", {"VolumeValue"}},
        {"IFCQUANTITYCOUNT", {"CountValue"}},
        {"IFCQUANTITYWEIGHT", {"WeightValue"}},
        {"IFCQUANTITYTIME", {"TimeValue"}},
        {"IFCQUANTITYNUMBER", {"NumberValue"}},
    };
    std::vector<const StepValue*> out;
    *supported = false;
    for (const auto& [type, attributes] : kinds) {
        if (property.type != type) continue;
        *supported = true;
        for (const char* name : attributes) {
            const StepValue* value = model.Attribute(property, name);
            if (value == nullptr) continue;
            // Lists are flattened, so a property with three list values yields three entries. The
            // entries are pointers into the model's own values, not copies, and must not outlive
            // them.
            if (value->kind == StepValue::Kind::List)
                for (const StepValue& item : value->items) out.push_back(&item);
            else
                out.push_back(value);
        }
    }
    return out;
}

// The measure a quantity's value is of; quantities write their numbers untyped.
std::string QuantityMeasure(const std::string& type) {
    // Gives "" for anything that is not a listed quantity. PropertyModelValues can therefore call
    // it for every property and pass the result on to model.Value.
    static const std::pair<const char*, const char*> measures[] = {
        {"IFCQUANTITYLENGTH", "IFCLENGTHMEASURE"}, {"IFCQUANTITYAREA", "IFCAREAMEASURE"},
        {"IFCQUANTITYVOLUME", "IFCVOLUMEMEASURE"}, {"IFCQUANTITYCOUNT", "IFCCOUNTMEASURE"},
        {"IFCQUANTITYWEIGHT", "IFCMASSMEASURE"},   {"IFCQUANTITYTIME", "IFCTIMEMEASURE"},
        {"IFCQUANTITYNUMBER", "IFCNUMERICMEASURE"}};
    for (const auto& [quantity, measure] : measures)
        if (type == quantity) return measure;
    return "";
}

// A property's values as a facet compares them: null, unknown and empty values left out.
std::vector<ModelValue> ReadValues(const std::vector<ModelValue>& values) {
    // Only values that say nothing are dropped; a number 0 or a false stays and is compared. Works
    // on a copy, so the caller's list is unchanged.
    std::vector<ModelValue> read = values;
    std::erase_if(read, [](const ModelValue& v) {
        return v.kind == ModelValue::Kind::Null || v.kind == ModelValue::Kind::Unknown ||
               (v.kind == ModelValue::Kind::String && v.text.empty());
    });
    return read;
}

// One matched property against the facet's data type and value; "" when it meets them, else what it has.
std::string ValuesProblem(const Facet& facet, std::vector<ModelValue> read, const std::string& label) {
    // The order of the tests decides the message: first no value at all, then none of the right
    // data type, then none that fits.
    read = ReadValues(read);
    if (read.empty()) return label + " has no value";
    if (!facet.dataType.empty()) {
        // Values of another type are dropped before the comparison, so a mixed list is judged by
        // the values of the wanted type alone. The names are compared exactly, without a pattern
        // and with regard to case.
        std::erase_if(read, [&facet](const ModelValue& v) { return v.typeName != facet.dataType; });
        if (read.empty()) return label + " is not of data type " + facet.dataType;
    }
    // One fitting value is enough: a property that holds A and B meets a facet that asks for B. If
    // none fits, the first one left is reported.
    for (const ModelValue& v : read)
        if (Satisfies(facet.value, v)) return "";
    return label + " is " + read.front().Describe();
}

std::vector<ModelValue> PropertyModelValues(const ModelIndex& model, const StepEntity& property, bool* supported) {
    std::vector<ModelValue> out;
    const std::string measure = QuantityMeasure(property.type);
    for (const StepValue* v : PropertyValues(model, property, supported))
        out.push_back(model.Value(*v, measure));
    return out;
}

// The element's property sets: its type's, then its own (which win for a property both have).
std::vector<const StepEntity*> PropertySetsOf(const ModelIndex& model, const StepEntity& element) {
    std::vector<const StepEntity*> out;
    const StepId type = model.TypeObject(element.id);
    // This order matters. CheckProperty fills its map in the order of this list and later entries
    // overwrite earlier ones, so the element's own sets have to come last to win.
    for (StepId id : {type, element.id}) {
        if (id == 0) continue;
        for (StepId pset : model.PropertySets(id))
            if (const StepEntity* e = model.File().Find(pset); e != nullptr) out.push_back(e);
    }
    return out;
}

// The properties of one set whose names the facet admits, with their values; a predefined property set's
// properties are its attributes.
std::map<std::string, std::string> SetProperties(const Facet& facet, const ModelIndex& model, const StepEntity& pset,
                                                 std::map<std::string, std::vector<ModelValue>>* values) {
    std::map<std::string, std::string> unsupported; // name -> entity of a property IDS does not check
    // Whatever is neither of the two general set entities is taken for a predefined property set
    // and read through the schema's attributes.
    const bool predefined = pset.type != "IFCPROPERTYSET" && pset.type != "IFCELEMENTQUANTITY";
    if (predefined) {
        const SchemaEntity* entity = model.Schema().Entity(pset.type);
        const std::size_t first = 4; // after GlobalId, OwnerHistory, Name and Description
        if (entity != nullptr)
            for (const SchemaAttribute& a : entity->attributes)
                if (a.position >= first && !a.derived && SatisfiesText(facet.baseName, a.name)) {
                    const StepValue* v = pset.Arg(a.position);
                    auto& list = (*values)[a.name];
                    // Emptying the list first lets an element's own set replace what its type's
                    // set left there. The entry stays even with no value to add, so the property
                    // counts as present and ValuesProblem reports that it has no value.
                    list.clear();
                    if (v != nullptr) list.push_back(model.Value(*v, a.typeName));
                }
        return unsupported;
    }
    const StepValue* props = model.Attribute(pset, pset.type == "IFCELEMENTQUANTITY" ? "Quantities" : "HasProperties");
    // A set without a list of properties adds nothing here, but CheckProperty has already made an
    // entry for it and can still report that the property is missing.
    if (props == nullptr || props->kind != StepValue::Kind::List) return unsupported;
    for (const StepValue& ref : props->items) {
        // Items that are not references, or that lead to no entity, are skipped and do not fail
        // the set.
        const StepEntity* p = ref.kind == StepValue::Kind::Ref ? model.File().Find(ref.ref) : nullptr;
        if (p == nullptr) continue;
        const std::string name = model.TextAttribute(*p, "Name");
        if (!SatisfiesText(facet.baseName, name)) continue;
        // The property is entered in values even if its kind is not supported, with an empty list.
        // That makes CheckProperty answer Fail with the reason, not Absent.
        bool supported = false;
        (*values)[name] = PropertyModelValues(model, *p, &supported);
        // If one set holds two properties of the same name, the later one replaces the earlier,
        // both in the values and in this mark.
        if (!supported) unsupported[name] = p->type;
        else unsupported.erase(name);
    }
    return unsupported;
}

// Works in two passes: it gathers the matching properties of all matching sets, then judges them.
// Judging at once would test a type's value that the element's own set is about to replace.
FacetResult CheckProperty(const Facet& facet, const ModelIndex& model, const StepEntity& element) {
    // pset name -> property name -> values, the element's own replacing its type's.
    std::map<std::string, std::map<std::string, std::vector<ModelValue>>> matched;
    std::map<std::string, std::map<std::string, std::string>> unsupported;
    for (const StepEntity* pset : PropertySetsOf(model, element)) {
        const std::string psetName = model.TextAttribute(*pset, "Name");
        if (!SatisfiesText(facet.propertySet, psetName)) continue;
        // Indexing creates the set's entry even if no property is found in it. The later test for
        // an empty set relies on that.
        auto& set = matched[psetName];
        for (auto& [name, type] : SetProperties(facet, model, *pset, &set)) unsupported[psetName][name] = type;
    }
    // If no matching set has the property, the answer is Absent. Once one of them has it, each
    // other matching set that lacks it is a Fail. With a pattern that matches sets A and B, a
    // property found in A alone therefore fails because of B.
    bool anyProperty = false;
    for (const auto& [psetName, properties] : matched) anyProperty = anyProperty || !properties.empty();
    if (!anyProperty) return Absent("has no property " + facet.propertySet.Text() + "." + facet.baseName.Text());
    // Every matching set must have a matching property, and every matching property must meet the facet.
    for (const auto& [psetName, properties] : matched) {
        if (properties.empty()) return Fail(psetName + " has no property " + NameText(facet.baseName));
        for (const auto& [name, values] : properties) {
            const std::string label = psetName + "." + name;
            // Tested before the values, because an unsupported property has an empty list and
            // would otherwise be reported as having no value.
            if (auto u = unsupported[psetName].find(name); u != unsupported[psetName].end())
                return Fail(label + " is a " + u->second + ", which IDS does not check");
            if (std::string problem = ValuesProblem(facet, values, label); !problem.empty()) return Fail(problem);
        }
    }
    return Pass();
}

// A classification reference's system and the codes of it and of the references above it.
struct Reference {
    // Stays empty if the chain of references ends before it reaches an IFCCLASSIFICATION.
    std::string system;
    std::vector<std::string> codes;
};

// Climbs from the given reference through ReferencedSource and collects codes from the most
// specific upwards. A reference "21.22" below "21" gives {"21.22", "21"}, so a facet that asks for
// "21" is also met by elements filed under its subdivisions. Starting at an IFCCLASSIFICATION
// gives a system and no codes.
Reference ReadReference(const ModelIndex& model, const StepEntity& start) {
    Reference out;
    const StepEntity* e = &start;
    // The limit of 32 steps ends the climb even if references point back at each other.
    for (int depth = 0; e != nullptr && depth < 32; ++depth) {
        if (e->type == "IFCCLASSIFICATION") {
            out.system = model.TextAttribute(*e, "Name");
            break;
        }
        // IFC4 calls the code Identification, IFC2X3 ItemReference; whichever holds a text is
        // used.
        std::string code = model.TextAttribute(*e, "Identification");
        if (code.empty()) code = model.TextAttribute(*e, "ItemReference");
        if (!code.empty()) out.codes.push_back(code);
        const StepValue* source = model.Attribute(*e, "ReferencedSource");
        e = source != nullptr && source->kind == StepValue::Kind::Ref ? model.File().Find(source->ref) : nullptr;
    }
    return out;
}

FacetResult CheckClassification(const Facet& facet, const ModelIndex& model, const StepEntity& element) {
    // The element's references, then its type's for systems the element does not classify itself in.
    std::vector<Reference> references;
    std::set<std::string> ownSystems;
    const StepId type = model.TypeObject(element.id);
    // The element has to come before its type, because ownSystems must be complete when the type's
    // references are weighed against it. An element with its own code in system S hides the type's
    // codes in S but keeps those in other systems.
    for (StepId id : {element.id, type}) {
        if (id == 0) continue;
        for (StepId c : model.Classifications(id)) {
            const StepEntity* e = model.File().Find(c);
            if (e == nullptr) continue;
            Reference r = ReadReference(model, *e);
            if (id == element.id) ownSystems.insert(r.system);
            else if (ownSystems.count(r.system) != 0) continue;
            references.push_back(std::move(r));
        }
    }
    if (references.empty()) return Absent("is not classified");
    // System and code have to match within the same reference; a system from one and a code from
    // another do not add up to a pass. Without a wanted value, the system alone decides.
    for (const Reference& r : references) {
        if (facet.system.present && !SatisfiesText(facet.system, r.system)) continue;
        if (!facet.value.present) return Pass();
        for (const std::string& code : r.codes)
            if (SatisfiesText(facet.value, code)) return Pass();
    }
    // references is known not to be empty here. The first one is the element's own if it has any,
    // and its front code is the most specific.
    const Reference& first = references.front();
    return Fail("is classified " + (first.codes.empty() ? std::string("without a code") : "'" + first.codes.front() + "'") +
                " in '" + first.system + "'");
}

// Every name and category of a material definition: materials, lists, layer, profile and constituent sets.
void MaterialNames(const ModelIndex& model, const StepEntity& e, std::vector<std::string>* names, int depth) {
    // Each level of nesting costs one step of depth, and the limit also ends the recursion if
    // definitions refer to each other in a circle.
    if (depth > 8) return;
    // A definition's own texts are added before those of its parts, so the front of names is the
    // outermost name found, which CheckMaterial quotes when nothing matches.
    for (const char* attr : {"Name", "Category", "LayerSetName"})
        if (std::string text = model.TextAttribute(e, attr); !text.empty()) names->push_back(text);
    // An entity has only some of these attributes, and the others are skipped as null. The chain
    // for a layered wall runs from the usage by ForLayerSet to the set, by MaterialLayers to the
    // layers and by Material to each material.
    for (const char* attr : {"Material", "Materials", "ForLayerSet", "ForProfileSet", "MaterialLayers",
                             "MaterialProfiles", "MaterialConstituents"}) {
        const StepValue* v = model.Attribute(e, attr);
        if (v == nullptr) continue;
        std::vector<StepId> refs;
        if (v->kind == StepValue::Kind::Ref) refs.push_back(v->ref);
        if (v->kind == StepValue::Kind::List)
            for (const StepValue& item : v->items)
                if (item.kind == StepValue::Kind::Ref) refs.push_back(item.ref);
        for (StepId r : refs)
            if (const StepEntity* child = model.File().Find(r); child != nullptr) MaterialNames(model, *child, names, depth + 1);
    }
}

// The type's materials are used only if the element has none of its own; the two are not combined.
// One matching name or category anywhere in the definition is enough, so a wall with a single
// concrete layer meets a facet that asks for concrete.
FacetResult CheckMaterial(const Facet& facet, const ModelIndex& model, const StepEntity& element) {
    std::vector<StepId> definitions = model.Materials(element.id);
    if (definitions.empty())
        if (StepId type = model.TypeObject(element.id); type != 0) definitions = model.Materials(type);
    if (definitions.empty()) return Absent("has no material");
    // A facet without a value asks only that there is a material, whatever it is called.
    if (!facet.value.present) return Pass();
    std::vector<std::string> names;
    for (StepId d : definitions)
        if (const StepEntity* e = model.File().Find(d); e != nullptr) MaterialNames(model, *e, &names, 0);
    for (const std::string& name : names)
        if (SatisfiesText(facet.value, name)) return Pass();
    return Fail(names.empty() ? "has a material without a name" : "is made of '" + names.front() + "'");
}

// Climbs through wholes of wholes, not just the direct one: a wall in a storey that belongs to a
// building is also part of the building. Stops at the first whole that matches. If the relation is
// restricted, every link on the way up has to be of that relation.
FacetResult CheckPartOf(const Facet& facet, const ModelIndex& model, const StepEntity& element) {
    PartRelation only{};
    const bool restricted = !facet.relation.empty() && PartRelationNamed(facet.relation, &only);
    // Starts with the element itself, so a circle of relations cannot make it its own whole. Each
    // whole goes through the loop body once at most, which is what makes the search end.
    std::set<StepId> seen{element.id};
    std::vector<StepId> frontier{element.id};
    bool any = false;
    std::string firstWhole;
    while (!frontier.empty()) {
        const StepId part = frontier.back();
        frontier.pop_back();
        for (const WholeLink& link : model.Wholes(part)) {
            // The relation is tested before the insertion, and the order matters: a whole met
            // through another relation is not marked as seen and can still be reached through the
            // wanted one.
            if ((restricted && link.relation != only) || !seen.insert(link.whole).second) continue;
            const StepEntity* whole = model.File().Find(link.whole);
            if (whole == nullptr) continue;
            any = true;
            if (EntityMatches(facet.partName, facet.partType, model, *whole)) return Pass();
            // Keeps the first whole met for the report, even if the search then goes on far above
            // it.
            if (firstWhole.empty()) firstWhole = whole->type;
            frontier.push_back(link.whole);
        }
    }
    if (!any) return Absent("is part of nothing" + (restricted ? " by " + facet.relation : std::string()));
    return Fail("is part of " + firstWhole);
}

} // namespace

// Picks the check by the facet's kind; the result concerns this one element and this one facet.
// The return after the switch covers a kind that is none of the listed ones.
FacetResult CheckFacet(const Facet& facet, const ModelIndex& model, const StepEntity& element) {
    switch (facet.kind) {
    case FacetKind::Entity: return CheckEntity(facet, model, element);
    case FacetKind::Attribute: return CheckAttribute(facet, model, element);
    case FacetKind::Classification: return CheckClassification(facet, model, element);
    case FacetKind::Property: return CheckProperty(facet, model, element);
    case FacetKind::Material: return CheckMaterial(facet, model, element);
    case FacetKind::PartOf: return CheckPartOf(facet, model, element);
    }
    return Fail("");
}

// Words the facet itself, without an element, to stand beside the "found" texts of the checks. A
// property facet without a value reads "property Pset_WallCommon.FireRating (IFCLABEL)".
std::string DescribeFacet(const Facet& facet) {
    // Carries its own leading space, so the cases below can append it as it is and an absent value
    // leaves no gap.
    const std::string value = facet.value.present ? " " + facet.value.Text() : "";
    const auto Name = NameText;
    switch (facet.kind) {
    case FacetKind::Entity:
        return "entity " + Name(facet.name) +
               (facet.predefinedType.present ? " of predefined type " + facet.predefinedType.Text() : "");
    case FacetKind::Attribute: return "attribute " + Name(facet.name) + value;
    case FacetKind::Classification:
        return "classification" + (facet.system.present ? " in " + Name(facet.system) : std::string()) + value;
    case FacetKind::Property:
        return "property " + Name(facet.propertySet) + "." + Name(facet.baseName) +
               (facet.dataType.empty() ? "" : " (" + facet.dataType + ")") + value;
    case FacetKind::Material: return "material" + value;
    case FacetKind::PartOf:
        return "part of " + Name(facet.partName) +
               (facet.partType.present ? " of predefined type " + facet.partType.Text() : "") +
               (facet.relation.empty() ? "" : " by " + facet.relation);
    }
    return "";
}

} // namespace Headless::Ids
