#pragma once
// TfrmRoomStateSet: the colours of the room states. Each state has two
// swatches; choosing a colour stores it at once as "#RRGGBB".
#include "config/DataModule.h"
#include "platform/Dialogs.h"
#include <QFrame>

namespace ktv::config {

// "#RRGGBB" of a colour, and the colour of such a text (throws on a text
// that is not one).
QString colourText(const QColor &c);
QColor colourOfText(const QString &text);

class TfrmRoomStateSet : public KDialog {
    Q_OBJECT
public:
    explicit TfrmRoomStateSet(QWidget *owner);
    // Shape1..Shape10 show 房台状态颜色 of states 0..9, Shape11..Shape20 房台状态颜色1.
    QList<QFrame *> swatches;
    QFrame *swatch(int state, bool second) const { return swatches.value(state + (second ? 10 : 0)); }
    QColor swatchColour(int state, bool second) const;

public slots:
    void FormCreate();
    // A press on a swatch: the colour dialog, then the colour is stored.
    void ShapeMouseDown(int state, bool second);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void paint(QFrame *f, const QColor &c);
    TDMod *m_dm;
};

} // namespace ktv::config
