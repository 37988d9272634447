#pragma once
// A plain window saying that a function arrives later; returns its modal
// result (2).
#include <QString>

class QWidget;

namespace ktv::shared {

int showNotYetAvailable(const QString &caption, QWidget *owner = nullptr);

} // namespace ktv::shared
