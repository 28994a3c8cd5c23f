#pragma once

#include <QFileDialog>
#include <QStringList>

#include <string>
#include <string_view>

class QWidget;

namespace morvane {

// The program's plain open or save dialog. Always Qt's own dialog, never the desktop's, so
// that the program can add its controls to it and the dialog behaves alike everywhere. Save
// dialogs ask before overwriting. A folder button at the top opens the favourite folders.
class FileMruDlg : public QFileDialog {
    Q_OBJECT
public:
    // defaultExt without its dot ("png"); initialName and filter may be empty. filter has the
    // form "description|patterns|description|patterns||", patterns separated by ';'.
    FileMruDlg(bool open, std::string_view defaultExt, std::string_view initialName,
               std::string_view filter, QWidget *parent);
};

// Sets up a file dialog of Qt's own as the program's dialogs are, once its accept mode is set:
// never the desktop's, entries told by name and kind (FileNameIconProvider), an Open button
// that takes a typed name of an existing file as Return does, also one the name filter does
// not list, and, for an open dialog (also the folder picker), no deleting, renaming or new
// folders from its list.
void prepareFileDialog(QFileDialog &dlg);

// Puts the favourite-folder button into a file dialog of Qt's own: its menu, which opens with
// its right edge at the button's bottom-right corner and stays on the screen, registers the
// dialog's current folder ("フォルダを登録") and lists the favourite folders, which the dialog
// changes to when one is chosen; a folder that is gone is dropped from the list with a beep.
void addFavouriteFolderButton(QFileDialog &dlg);

// The name filters of a filter text: "Brush set(*.pbs)|*.pbs||" gives "Brush set(*.pbs)",
// "Images|*.png;*.jpg||" gives "Images (*.png *.jpg)". The list stops at the first empty
// description.
QStringList nameFiltersFromFilterText(std::string_view filter);

// Runs any file dialog modally: true with path set to the first chosen entry when the user
// confirms (the dialog has then left the screen, see leaveScreenBeforeWork); otherwise false
// and path unchanged.
bool execFileDialog(QFileDialog &dlg, std::string &path);

// Takes a dialog the user has answered off the screen before the work it asked for begins:
// the work holds the event loop, and until it ends the window system would keep showing the
// dialog, frozen, over the windows it covered. Those windows are drawn again at once.
void leaveScreenBeforeWork(QDialog &dlg);

// Runs a FileMruDlg. An open dialog accepts only an existing file. title replaces the window
// title when it is not empty; a leading dot of defaultExt is skipped; the dialog starts in
// folder. When the user confirms, path becomes the chosen file, folder its folder, and the
// result is true; otherwise nothing changes.
bool runFileMruDialog(QWidget *owner, bool open, std::string_view title,
                      std::string_view defaultExt, std::string_view filter, std::string &folder,
                      std::string &path, std::string_view initialName = {});

} // namespace morvane
