#pragma once
// TfrmCCHeadTop "公关业务组设置": the public-relations groups and the
// public-relations card classes, each box with its own add, save and
// delete. Closing drops pending changes and closes both tables.
#include "config/DataModule.h"
#include "platform/DataControls.h"
#include "platform/Dialogs.h"
#include <QPushButton>

namespace ktv::config {

class TfrmCCHeadTop : public KDialog {
    Q_OBJECT
public:
    explicit TfrmCCHeadTop(QWidget *owner);
    struct Box {
        Dataset *ds;
        DBEdit *code, *name;
        DBGrid *grid;
        QPushButton *add, *save, *remove;
    };
    Box Group, CardType;
    QPushButton *BtnOK;
    void done(int r) override;

public slots:
    void FormShow();

private:
    Box makeBox(class QGroupBox *box, Dataset *ds, const QStringList &fields, const QStringList &labels,
                const QStringList &titles, const char *suffix);
    void add(Box &b);
    TDMod *m_dm;
};

} // namespace ktv::config
