// UserActions.cpp - the user's changes to the project and the notification batches they cause.
#include "UserActions.hpp"

#include "Host.hpp"

namespace Headless {

namespace {

// One user action: its undo step stays open while the add-on answers the batch.
class UserStep {
public:
    // The step opens here and closes in the destructor, so it also closes when a function returns
    // early or throws. Declare it before the model is changed and keep it alive until the batch
    // has been delivered.
    explicit UserStep(const std::string& name) : model(Host::Get().model()) { model.BeginStep(name); }
    ~UserStep() { model.EndStep(); }
    // A copy would close the same step a second time.
    UserStep(const UserStep&) = delete;
    UserStep& operator=(const UserStep&) = delete;

private:
    Model& model;
};

// The names follow what happened to the element, not what the step once did: undoing a deletion
// brings the element back and is reported as Undo_Created, while redoing that deletion is reported
// as Redo_Deleted.
API_NotifyElementID UndoNotification(int what, bool redo) {
    switch (what) {
    case Model::RestoredBack:
        return redo ? APINotifyElement_Redo_Created : APINotifyElement_Undo_Created;
    case Model::RestoredChanged:
        return redo ? APINotifyElement_Redo_Modified : APINotifyElement_Undo_Modified;
    case Model::RestoredRemoved:
        return redo ? APINotifyElement_Redo_Deleted : APINotifyElement_Undo_Deleted;
    default:
        return APINotifyElement_UndoRedo_Links;
    }
}

} // namespace

void Translate(Element& element, API_Coord offset) {
    // Adds the offset to one point: (5, 3) moved by (2, -1) becomes (7, 2). It is applied to every
    // point field whatever the element's type, so no case for each type is needed.
    auto move = [&](API_Coord& c) {
        c.x += offset.x;
        c.y += offset.y;
    };
    move(element.pos);
    for (API_Coord& c : element.polygon)
        move(c);
    move(element.begC);
    move(element.midC);
    move(element.endC);
    move(element.wallBeg);
    move(element.wallEnd);
}

void ChangeElements(const std::string& step, const std::vector<API_Guid>& elements, API_NotifyElementID kind,
                    const std::function<void(Element&)>& change) {
    Host& host = Host::Get();
    UserStep undoStep(step);
    std::vector<Notification> notes;
    for (const API_Guid& guid : elements) {
        // A full copy taken before the edit, since the change overwrites the element in place.
        // Each GUID must name a living element, because the result is used without a test for
        // null.
        Element before = *host.model().FindAlive(guid);
        change(host.model().Edit(guid));
        Notification note;
        note.id = kind;
        note.guid = guid;
        note.previous = std::move(before);
        notes.push_back(std::move(note));
    }
    // Delivered only after all the elements have changed, so the add-on sees the finished state of
    // the whole action when it handles the first notification.
    host.notifier.DeliverBatch(notes);
}

std::vector<API_Guid> PlaceElements(const std::string& step, std::vector<Element> elements) {
    Host& host = Host::Get();
    UserStep undoStep(step);
    std::vector<API_Guid> made;
    std::vector<Notification> notes;
    for (Element& element : elements) {
        // The GUID is read from the element the model added, not from the one passed in, which has
        // been moved from.
        made.push_back(host.model().Add(std::move(element)).guid);
        Notification note;
        note.id = APINotifyElement_New;
        note.guid = made.back();
        notes.push_back(std::move(note));
    }
    host.notifier.DeliverBatch(notes);
    return made;
}

std::vector<API_Guid> CopyElements(const std::string& step, const std::vector<API_Guid>& sources,
                                   API_Coord offset, const std::string& copyId) {
    Host& host = Host::Get();
    UserStep undoStep(step);
    std::vector<API_Guid> made;
    std::vector<Notification> notes;
    for (const API_Guid& source : sources) {
        // Works on a copy so that the source stays as it is. Each source must be alive, as there
        // is no test for null here.
        Element copy = *host.model().FindAlive(source);
        copy.guid = APINULLGuid;
        // With no copyId, a source "W-1" gives "W-1-copy".
        copy.id = copyId.empty() ? copy.id + "-copy" : copyId; // the model numbers a taken id on
        copy.links.clear();
        copy.observed = false;
        // In a shared project the copy belongs to the user who makes it; otherwise it keeps the
        // source's holder.
        copy.holder = host.model().team.shared ? host.model().team.me : copy.holder;
        Translate(copy, offset);
        made.push_back(host.model().Add(std::move(copy)).guid);
        Notification note;
        note.id = APINotifyElement_Copy;
        note.guid = made.back();
        note.source = source;
        notes.push_back(std::move(note));
    }
    host.notifier.DeliverBatch(notes);
    return made;
}

void DeleteElements(const std::string& step, const std::vector<API_Guid>& elements) {
    Host& host = Host::Get();
    UserStep undoStep(step);
    std::vector<Notification> notes;
    for (const API_Guid& guid : elements) {
        if (host.model().FindAlive(guid) == nullptr) continue; // a label that went with its element
        // The labels must be asked for before the deletion, while they are still attached. The
        // element is then put in front of them, so its notification comes first.
        std::vector<API_Guid> gone = host.model().AttachedLabels(guid);
        host.model().Delete(guid);
        gone.insert(gone.begin(), guid);
        for (const API_Guid& g : gone) {
            Notification note;
            note.id = APINotifyElement_Delete;
            note.guid = g;
            notes.push_back(std::move(note));
        }
    }
    host.notifier.DeliverBatch(notes);
}

bool UndoLastStep(bool redo, std::string* stepName) {
    Host& host = Host::Get();
    std::vector<Model::Restored> restored;
    // No UserStep is opened here: going back or forward moves through existing steps and is not a
    // new action of the user.
    bool done = redo ? host.model().Redo(&restored, stepName) : host.model().Undo(&restored, stepName);
    if (!done) return false;
    std::vector<Notification> notes;
    for (const Model::Restored& r : restored) {
        Notification note;
        note.id = UndoNotification(r.what, redo);
        note.guid = r.guid;
        notes.push_back(std::move(note));
    }
    host.notifier.DeliverBatch(notes);
    return true;
}

void NotifyByHand(API_NotifyElementID id, const std::vector<API_Guid>& elements) {
    Host& host = Host::Get();
    std::vector<Notification> notes;
    for (const API_Guid& guid : elements) {
        Notification note;
        note.id = id;
        note.guid = guid;
        // Only these two kinds carry a previous state. For a GUID the model does not know, the
        // notification still goes out, without one.
        if (id == APINotifyElement_Change || id == APINotifyElement_Edit) {
            if (const Element* e = host.model().Find(guid))
                note.previous = *e; // nothing changed: the previous state is the present one
        }
        notes.push_back(std::move(note));
    }
    host.notifier.DeliverBatch(notes);
}

void ChangeQuietly(const std::string& step, const std::function<void(Model&)>& change) {
    Host& host = Host::Get();
    UserStep undoStep(step);
    // The caller gets the whole model rather than single elements, and no batch follows, so the
    // add-on is not told of the change.
    change(host.model());
}

} // namespace Headless
