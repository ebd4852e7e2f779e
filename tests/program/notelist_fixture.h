// The real note list window beside real note windows on the offscreen
// platform: each test in its own folder, with its own settings file.
#pragma once

#include "notedisplay_1_fixture.h"

#include <QListWidget>
#include <QMouseEvent>

#include "find/finddialog.h"
#include "notelist/notelistdisplay_1.h"
#include "notelist/notelistdisplayfactory.h"
#include "output/outputdialog.h"
#include "popupmenu.h"

class NotelistTest : public NoteWindowTest {
protected:
    // The note list window made as start-up makes it, from the settings.
    NotelistDisplay_1* MakeWindow()
    {
        NotelistDisplayFactory factory;
        list->SetDisplay(factory.New(list));
        return Window();
    }

    NotelistDisplay_1* Window() { return static_cast<NotelistDisplay_1*>(list->pnld); }

    // The list's output dialog, set to write into out.txt of the test's
    // folder with a headline per note; returns that file's path.
    std::string UseOutputDialog()
    {
        list->pod = new OutputDialog(list);
        std::string path = dir + "/out.txt";
        theSettings->SetString(PI_PRINT_FILENAME, path.c_str());
        theSettings->SetLong(PI_PRINT_STYLE, 0);
        theSettings->SetFlag(PI_PRINT_HEADLINE, 1);
        return path;
    }

    // A note with the given number and text, in a note window.
    Note* AddNoteAt(USHORT number, const char* text)
    {
        Note* pn = new Note(text, number);
        list->Add(pn);
        NoteDisplayTemplate_1 look;
        pn->SetDisplay(new NoteDisplay_1(pn, &look));
        return pn;
    }

    QListWidget* View()
    {
        pm::Window* w = pm::win(Window()->hwndList);
        return w ? qobject_cast<QListWidget*>(w->widget.data()) : nullptr;
    }

    // A click with mouse button 1 on an entry, as the user makes it.
    void ClickEntry(int row)
    {
        QListWidget* view = View();
        ASSERT_NE(view, nullptr);
        ASSERT_LT(row, view->count());
        QPoint at = view->visualItemRect(view->item(row)).center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
            QMouseEvent e(type, QPointF(at), view->viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton,
                          buttons, Qt::NoModifier);
            QApplication::sendEvent(view->viewport(), &e);
        }
    }

    std::vector<std::string> EntryTexts()
    {
        std::vector<std::string> texts;
        HWND hwndList = Window()->hwndList;
        SHORT n = static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(hwndList, LM_QUERYITEMCOUNT, MPVOID, MPVOID)));
        for (SHORT i = 0; i < n; i++) {
            char text[128] = {};
            WinSendMsg(hwndList, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof text), MPFROMP(text));
            texts.push_back(text);
        }
        return texts;
    }

    // The note numbers of the entries, in list order.
    std::vector<int> EntryNumbers()
    {
        std::vector<int> numbers;
        HWND hwndList = Window()->hwndList;
        SHORT n = static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(hwndList, LM_QUERYITEMCOUNT, MPVOID, MPVOID)));
        for (SHORT i = 0; i < n; i++)
            numbers.push_back(static_cast<Note*>(WinSendMsg(hwndList, LM_QUERYITEMHANDLE, MPFROMSHORT(i), MPVOID))->Number());
        return numbers;
    }

    // The numbers of the entries the list box shows selected.
    std::vector<int> ShownSelected()
    {
        std::vector<int> numbers;
        std::vector<int> all = EntryNumbers();
        for (size_t i = 0; i < all.size(); i++)
            if (Window()->IsSelected(static_cast<int>(i)))
                numbers.push_back(all[i]);
        std::sort(numbers.begin(), numbers.end());
        return numbers;
    }

    // The numbers whose flag the collection holds set.
    std::vector<int> FlaggedSelected()
    {
        std::vector<int> numbers;
        for (int i = 0; i < MAX_NOTES; i++)
            if (list->selected[i])
                numbers.push_back(i);
        return numbers;
    }

    bool ItemDisabled(USHORT id)
    {
        return SHORT1FROMMR(WinSendMsg(Window()->hwndMenu, MM_QUERYITEMATTR, MPFROM2SHORT(id, TRUE),
                                       MPFROMSHORT(MIA_DISABLED))) != 0;
    }

    // Selects the notes in the collection and the list, as the user would.
    void SelectNotes(std::initializer_list<USHORT> numbers)
    {
        for (USHORT n : numbers) {
            list->selected[n] = 1;
            list->pnld->Select(n);
        }
    }
};
