// Small window helpers shared by the note windows and the note list window.
#include "app.h"

#include "resources.h"
#include "settings.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace {

// A path as the user can find it: relative paths from the current folder.
std::string Absolute(const char* path)
{
    std::error_code ec;
    std::filesystem::path abs = std::filesystem::absolute(path, ec);
    return ec ? std::string(path) : abs.string();
}

// Where the notes and the settings are, and when the notes are saved, as
// they are in this run (a -n or -a of this start included).
void FillAboutLines(HWND hwnd)
{
    const char* notes = theSettings ? theSettings->GetString(PI_FILES_NOTES) : nullptr;
    std::string files = "Settings in \"" + Absolute(INI_FILE_NAME) + "\", ";
    if (notes && *notes)
        files += "notes in \"" + Absolute(notes) + "\".";
    else
        files += "no notes file named there.";
    WinSetDlgItemText(hwnd, IDC_ABOUT_FILES, files.c_str());

    // The delay is taken as the autosave takes it: its low 16 bits, 0 = off.
    unsigned delay = theSettings ? static_cast<uint16_t>(theSettings->GetLong(PI_AUTOSAVE_DELAY)) : 0;
    std::string saved = delay ? "Saved by \"Save all\", on exit and " + std::to_string(delay) +
                                    " s after a change."
                              : std::string("Saved by \"Save all\" and on exit only.");
    WinSetDlgItemText(hwnd, IDC_ABOUT_SAVED, saved.c_str());
}

}  // namespace

void ShowAboutBox(HWND owner)
{
    // No procedure of our own: the default dialog processing runs the box
    // and its push button ends it.
    HWND hwnd = WinLoadDlg(HWND_DESKTOP, owner, nullptr, NULLHANDLE, ID_ABOUT_DLG, nullptr);
    if (!hwnd)
        return;
    FillAboutLines(hwnd);
    WinProcessDlg(hwnd);
    WinDestroyWindow(hwnd);
}

void MakeConditionalCascade(HWND menu, unsigned short submenuItemId, unsigned short defaultItemId)
{
    MENUITEM mi{};
    if (!WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(submenuItemId, TRUE), MPFROMP(&mi)))
        return;
    HWND submenu = mi.hwndSubMenu;
    if (submenu == NULLHANDLE)
        return;
    WinSetWindowBits(submenu, QWL_STYLE, MS_CONDITIONALCASCADE, MS_CONDITIONALCASCADE);
    WinSendMsg(submenu, MM_SETDEFAULTITEMID, MPFROMSHORT(defaultItemId), MPVOID);
}
