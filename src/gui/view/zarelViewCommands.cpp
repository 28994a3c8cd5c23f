// The view as a command target: the tools' commands first, then its View menu; and what the
// grid and guide settings and the dialogs of that menu share.
#include "gui/view/viewGridGuides.h"
#include "gui/view/viewMenuCommands.h"
#include "gui/view/zarelView.h"

#include <QDialog>

namespace morvane {

bool CZarelView::runCommand(int id) {
    ViewToolCommands *tools = services().toolCommands;
    return (tools != nullptr && tools->run(*this, id)) || menuCommands_->runCommand(id);
}

bool CZarelView::commandState(int id, CommandState &state) {
    ViewToolCommands *tools = services().toolCommands;
    return (tools != nullptr && tools->state(*this, id, state)) ||
           menuCommands_->commandState(id, state);
}

void CZarelView::gridAndGuideStyle(GridSettings &grid, bool &gridShown,
                                   GuideHeader &guideStyle) const {
    grid = gridGuides_->gridSettings();
    gridShown = gridGuides_->gridShown();
    guideStyle = gridGuides_->guideHeader();
}

ViewDialogRunner &CZarelView::dialogRunner() {
    static ViewDialogRunner runner = [](QDialog &dialog) { return dialog.exec(); };
    return runner;
}

} // namespace morvane
