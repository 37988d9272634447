#pragma once
// The small pictures of an order line's kind (提赠方式代码): gift, commission
// and stored liquor, each a coloured disc with its character; none for an
// ordinary line.
#include <QIcon>

namespace ktv::shared {

// A 16 x 16 disc of `colour` with `text` in white; empty text: a blank picture.
QIcon markIcon(const QString &text, const QColor &colour);
// 1 "赠", 2 "提", 3 "取", any other kind but 0 its digits; 0 no picture.
QIcon orderKindIcon(int ulType);

} // namespace ktv::shared
