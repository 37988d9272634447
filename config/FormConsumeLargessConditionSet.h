#pragma once
// TfrmConsumeLargessConditionSet: one promotion condition: the item and
// quantity ordered, the gift item and quantity, and the giver.
#include "config/DataModule.h"
#include "platform/DataControls.h"
#include "platform/Dialogs.h"
#include <QLabel>
#include <QPushButton>

namespace ktv::config {

class TfrmConsumeLargessConditionSet : public KDialog {
    Q_OBJECT
public:
    explicit TfrmConsumeLargessConditionSet(QWidget *owner);
    ~TfrmConsumeLargessConditionSet() override;
    DBEdit *EditMenuCode, *EditMenuName, *EditCount, *EditGiftCode, *EditGiftName, *EditGiftCount, *EditGiver;
    QLabel *LabelUnit, *LabelGiftUnit;
    QPushButton *BtnAdd, *BtnSave, *BtnCancel, *BtnGiver;
    // The row just inserted by the caller: both quantities 1.
    void startNew();

public slots:
    void FormCreate();
    void EditMenuCodeExit();
    void EditGiftCodeExit();
    void BtnGiverClick();      // 选择赠送人...
    bool BtnSaveClick();       // false when the row is still pending
    void BtnAddClick();
    void BtnCancelClick();

    // Any close (取消, Esc, the close box) drops an unsaved condition.
    void done(int r) override;

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void lookUpItem(DBEdit *code, const char *nameField, QLabel *unit);
    TDMod *m_dm;
    Dataset *m_ds;
};

inline const QString ConditionIncompleteText = QStringLiteral("赠送条件不完整。消费赠送条件必须填写完整。");
inline const QString ConditionQuantityText = QStringLiteral("消费数量和赠送数量必须是大于0的整数。");

// The check of a pending condition before any post, whoever triggers it:
// the first field (quantity, gift quantity, giver, item code, item name,
// gift code, gift name) that is blank, then a quantity below 1; an empty
// field name when the condition may be saved.
struct ConditionCheck {
    QString field;
    QString message;
};
ConditionCheck checkCondition(const Dataset &ds);

} // namespace ktv::config
