#pragma once
// TfrmOperUserSet: the operators of one kind (TOperatorKind 0 to 6): the
// kind's table, caption and rights group, the avatar, the password, and new
// operators numbered from the base code or picked from the personnel files
// (NewOperMode 1).
#include "config/FormMasterData.h"
#include "config/PasswordField.h"
#include <QGroupBox>
#include <QListWidget>

namespace ktv::config {

class TfrmOperUserSet : public TfrmMasterData {
    Q_OBJECT
public:
    TfrmOperUserSet(QWidget *owner, int kind);
    int kind() const { return m_kind; }
    QString baseCode() const { return m_baseCode; }

    DBGrid *DBAdvStringGrid1;
    DBEdit *EditCode, *EditName;
    PasswordField *Password;
    DBCheckBox *CheckEnabled;
    QListWidget *ImagePicker;
    QGroupBox *PanelRights;            // PanelDD, PanelSY, ... by kind
    QList<DBCheckBox *> Rights;
    DBEdit *EditOrderLimit = nullptr;  // kind 0
    DBLookupComboBox *LookupDept = nullptr;   // kind 3

    void FormCreate() override;
    void OKClick() override;           // 确定 saves, then closes
    // The picture index the picker shows (0 to 21).
    int avatarIndex() const;
    static constexpr int AvatarCount = 22;
    static QPixmap avatar(int index);

protected:
    void newRecord() override;
    void saveRecord() override;
    void deleteCurrent() override;

private:
    void showAvatar();
    void updateEditability();
    int m_kind;
    QString m_table;
    QString m_baseCode;
};

} // namespace ktv::config
