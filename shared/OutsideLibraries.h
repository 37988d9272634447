#pragma once
// Calls into the outside and plug-in libraries of the program folder, as the
// menus of every program make them: when the library or its function is
// missing nothing was called, and the operator is told which library.
#include <QString>
#include <functional>

class QWidget;

namespace ktv::shared {

// Runs a library call (load, look up, call, release). When it made no call
// the operator reads that `library`.dll could not be loaded, so `what`
// cannot be shown; returns whether the call was made.
bool callOutsideLibrary(QWidget *parent, const std::function<bool()> &call, const QString &library,
                        const QString &what, const QString &title);

// Dornick's live room-state summary (ShowFormRoomStateTotal); false, and
// nothing shown, when the library or its function is missing.
bool showFormRoomStateTotal();

} // namespace ktv::shared
