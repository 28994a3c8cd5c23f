#pragma once

class QMenu;

namespace morvane {

class CMainFrame;

// Puts the recent files into menu in place of its item "最近使ったファイル" (the first recent-
// file id): one item per file, "&1 name" .. "&0 name", "&" of a name doubled. With no recent
// file the placeholder stays, disabled. The items send their ids through the frame.
void updateRecentFileMenu(QMenu &menu, CMainFrame &frame);

} // namespace morvane
