#pragma once
// One call of a plug-in export: on the host's application object, the
// library's window on a connection of its own, shown modally; the window,
// its queries and the connection are gone when the call returns, and no
// exception leaves the library.
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/LibraryConnection.h"
#include <QApplication>

#define KTV_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace ktv::plugins {

// Form(connectionName, args...) builds the window; a failed connection is
// not reported here: the window's first query reports it.
template <class Form, class... Args> void showOwnWindow(const QString &library, Args... args)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) return;
    try {
        LibraryConnection connection(library);
        Form form(connection.name(), args...);
        dlg::showModal(&form);
    } catch (...) {
        Application::showException(std::current_exception());
    }
}

} // namespace ktv::plugins
