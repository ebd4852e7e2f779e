#include "notes/merge.h"

#include <cstring>
#include <ctime>
#include <regex>
#include <unordered_set>

#include "notes/byteio.h"
#include "notes/notelist.h"

namespace {

// The display block: type byte, 64 bytes of fields, the font's length.
const size_t LOOK_FIXED = 67;

// The slots the plan leaves free, lowest first.
class FreeSlots {
public:
    FreeSlots(const std::vector<OurNote>& ours, const MergePlan& plan) : taken(MAX_NOTES)
    {
        for (USHORT i = 0; i < MAX_NOTES; i++)
            taken[i] = ours[i].present;
        for (USHORT i : plan.close)
            taken[i] = false;
        for (USHORT i : plan.create)
            taken[i] = true;
    }
    USHORT Next()
    {
        for (; next < MAX_NOTES; next++)
            if (!taken[next]) {
                taken[next] = true;
                return next++;
            }
        return MAX_NOTES;
    }

private:
    std::vector<bool> taken;
    USHORT next = 0;
};

}  // namespace

NotesImage EmptyImage()
{
    return NotesImage(MAX_NOTES);
}

MergePlan PlanMerge(const NotesImage& base, const std::vector<OurNote>& ours,
                    const NotesImage& theirs, MergeSource source)
{
    bool fromCopy = source == MergeSource::ConflictCopy;
    MergePlan plan;
    std::vector<USHORT> beside;  // theirs slots that become new notes
    for (USHORT i = 0; i < MAX_NOTES; i++) {
        const NoteBytes& b = base[i];
        const OurNote& o = ours[i];
        const NoteBytes& t = theirs[i];
        if (!t.present) {
            // Deleted there: closed when nothing was done to it here. A
            // conflict copy's missing note says nothing.
            if (!fromCopy && o.present && b.present && !o.typing && o.text == b.text)
                plan.close.push_back(i);
            continue;
        }
        if (!o.present) {
            // New there, or deleted here and its text changed there: it
            // comes (back). A look alone does not undo a deletion.
            if (!b.present || t.text != b.text)
                plan.create.push_back(i);
            continue;
        }
        bool textThere = !b.present || t.text != b.text;
        bool textHere = !b.present || o.typing || o.text != b.text;
        if (textThere && textHere) {
            // Both made it, or both changed it: ours stays, theirs beside it
            // unless they say the same.
            if (o.text != t.text)
                beside.push_back(i);
            continue;
        }
        if (textThere && fromCopy) {
            beside.push_back(i);
            continue;
        }
        // The look follows the text's rule; where both moved or restyled the
        // note, ours stays: the texts are equal and nothing is lost.
        bool takeText = textThere;
        bool takeLook =
            !fromCopy && !o.typing && b.present && t.look != b.look && o.look == b.look;
        if (takeText || takeLook)
            plan.take.push_back({i, takeText, takeLook});
    }

    // A text that one of our notes already holds needs no second note: two
    // machines that both kept both texts do not pass copies back and forth.
    // Blank notes are each their own.
    std::unordered_set<std::string_view> held;
    for (const OurNote& o : ours)
        if (o.present && !o.text.empty())
            held.insert(o.text);
    auto heldAlready = [&](USHORT i) {
        return !theirs[i].text.empty() && !held.insert(theirs[i].text).second;
    };
    std::erase_if(plan.create, heldAlready);
    FreeSlots free(ours, plan);
    for (USHORT i : beside) {
        if (heldAlready(i))
            continue;
        USHORT to = free.Next();
        if (to == MAX_NOTES)
            plan.leftOut++;
        else
            plan.copies.push_back({i, to});
    }
    return plan;
}

bool ReadNotesImage(std::string_view bytes, NotesImage& image)
{
    image = EmptyImage();
    if (bytes.size() < NOTES_FILE_SIGNATURE_SIZE + 2 ||
        std::memcmp(bytes.data(), NOTES_FILE_SIGNATURE, NOTES_FILE_SIGNATURE_SIZE) != 0)
        return false;
    auto at = [&](size_t pos) { return reinterpret_cast<const unsigned char*>(bytes.data()) + pos; };
    if (GetU16(at(NOTES_FILE_SIGNATURE_SIZE)) != NOTES_FILE_VERSION)
        return false;
    size_t pos = NOTES_FILE_SIGNATURE_SIZE + 2;
    while (pos < bytes.size()) {
        // Selection byte, number, text length.
        if (bytes.size() - pos < 7)
            return false;
        USHORT number = GetU16(at(pos + 1));
        size_t length = GetU32(at(pos + 3));
        pos += 7;
        if (number >= MAX_NOTES || image[number].present || length > bytes.size() - pos)
            return false;
        std::string_view text = bytes.substr(pos, length);
        pos += length;
        if (bytes.size() - pos < LOOK_FIXED)
            return false;
        size_t font = GetU16(at(pos + LOOK_FIXED - 2));
        if (font > bytes.size() - pos - LOOK_FIXED)
            return false;
        NoteBytes& note = image[number];
        note.present = true;
        note.text = text;
        note.look = bytes.substr(pos, LOOK_FIXED + font);
        pos += LOOK_FIXED + font;
    }
    return true;
}

namespace {

std::string RegexQuoted(const std::string& s)
{
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    return std::regex_replace(s, special, R"(\$&)");
}

void SplitName(const std::string& name, std::string& stem, std::string& ext)
{
    size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || dot == 0) {
        stem = name;
        ext.clear();
    } else {
        stem = name.substr(0, dot);
        ext = name.substr(dot);
    }
}

}  // namespace

bool IsConflictCopy(const std::string& name, const std::string& notesName)
{
    std::string stem, ext;
    SplitName(notesName, stem, ext);
    std::string s = RegexQuoted(stem), e = RegexQuoted(ext);
    // Syncthing; Nextcloud and ownCloud; Dropbox (which numbers further ones).
    const std::regex forms(
        s + R"(\.sync-conflict-[0-9]{8}-[0-9]{6}-[A-Z0-9]{7})" + e + "|" +
        s + R"( \(conflicted copy [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{6}\))" + e + "|" +
        s + R"( \([^()/]+'s conflicted copy [0-9]{4}-[0-9]{2}-[0-9]{2}( \([0-9]+\))?\))" + e);
    return std::regex_match(name, forms);
}

std::string ConflictCopyName(const std::string& notesName, long long unixTime)
{
    std::string stem, ext;
    SplitName(notesName, stem, ext);
    time_t t = static_cast<time_t>(unixTime);
    struct tm local {};
    localtime_r(&t, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H%M%S", &local);
    return stem + " (conflicted copy " + stamp + ")" + ext;
}
