#pragma once
// TfrmMasterData: the master-data dialog every editor of the configuration
// program is built on. A header strip, bound fields for the columns of one
// table, a grid over the same dataset of the data module, and the buttons:
//   add      a blank row, or a row with a generated code (newRecord());
//   save     edit state and post;
//   delete   the current row, guarded by the row count or not;
//   a row move in the grid saves a pending change first, with the checks of save;
//   OK       closes with 1; a pending change is handled by the close query,
//            which asks "是否保存当前设置？" (Yes saves, No drops, Cancel stays).
// A failed post keeps the row in its state and the dialog open. Errors are
// shown in the error box. Subclasses add fields and override what differs.
#include "config/DataModule.h"
#include "config/MasterCodes.h"
#include "platform/DataControls.h"
#include "platform/Dialogs.h"
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

class QHBoxLayout;
class QVBoxLayout;

namespace ktv::config {

inline const QString MasterTitle = QStringLiteral("Travok娱乐管理");

// Object names and captions of a master-data dialog's buttons, as the
// dialog's handlers name them.
struct MasterButtons {
    const char *add = "BitBtn1";
    const char *save = "BtnSave";
    const char *remove = "BitBtn2";
    const char *ok = "BtnOK";
    QString addCaption = QStringLiteral("添加(&A)");
    QString saveCaption = QStringLiteral("保存(&S)");
    QString removeCaption = QStringLiteral("删除(&D)");
    QString okCaption = QStringLiteral("确定");
};

class TfrmMasterData : public KDialog {
    Q_OBJECT
public:
    using Buttons = MasterButtons;

    TfrmMasterData(QWidget *owner, const QString &objectName, const QString &title, Dataset *ds,
                   const Buttons &buttons = Buttons());
    ~TfrmMasterData() override;

    Dataset *dataset() const { return m_ds; }
    TDMod *dm() const { return m_dm; }
    QPushButton *BtnAdd = nullptr;
    QPushButton *BtnSave = nullptr;
    QPushButton *BtnDelete = nullptr;
    QPushButton *BtnOK = nullptr;
    DBGrid *Grid = nullptr;

    // The pattern's steps; each shows its errors.
    virtual void FormCreate();
    void AddClick();
    void SaveClick();
    void DeleteClick();
    virtual void OKClick();
    // True when the dialog may close.
    bool FormCloseQuery();

    void done(int r) override;

protected:
    // What add inserts: a blank row by default.
    virtual void newRecord();
    // What delete does with the current row (the row count is checked first).
    virtual void deleteCurrent();
    // Checked before a save; false stops it (after telling the user why).
    virtual bool canSave() { return true; }
    // Writes the pending row (edit or insert state); throws on a failure,
    // leaving the row in its state.
    virtual void saveRecord() { m_ds->post(); }
    // The save of 保存, of the close query and of every post the dataset
    // makes on its own (its save hook): canSave, then saveRecord; false
    // (after showing why) when the row is still pending.
    bool saveNow();
    // Datasets opened with the dialog's own (lookup lists), before it.
    QList<Dataset *> lookups;
    // When false, delete on an empty list shows the data layer's error.
    bool deleteGuarded = true;
    // Whether FormCreate goes to the first row.
    bool firstOnCreate = true;
    // The modal result of the OK button ("关闭" closes with 2).
    int okResult = mrOk;
    // Title of the close query's message box.
    QString closeQueryTitle = MasterTitle;

    // ---- building the form
    QGridLayout *fields() const { return m_fields; }
    QVBoxLayout *body() const { return m_body; }
    QHBoxLayout *buttonRow() const { return m_buttons; }
    // A label and a control in the next row of the field area (column pair col).
    QLabel *addRow(const QString &label, QWidget *control, int col = 0, const QString &hint = QString());
    DBEdit *edit(const QString &field, DBEdit::Kind kind = DBEdit::Text, int maxLength = 0);
    DBCheckBox *check(const QString &field, const QString &caption);
    DBLookupComboBox *lookup(const QString &field, Dataset *list, const QString &key, const QString &shown);
    DBGrid *grid(const QList<DatasetModel::Column> &columns);
    void placeGrid(DBGrid *g, int stretch = 1);
    QPushButton *addButton(const char *objectName, const QString &caption);
    void focusLater(QWidget *w);

    // Runs an action; a thrown error is shown and the action ends there.
    bool guarded(const std::function<void()> &fn);
    // The highest value of a code column ("" for an empty table).
    QString tableMax(const QString &table, const QString &column) const;
    // Opens the dataset, or reads an open one again (no edit pending).
    static void ensureOpen(Dataset *ds);
    // The generated code, or nothing after telling why (limit text, title and icon).
    std::optional<QString> takeCode(const CodeOutcome &c, const QString &limitText,
                                    const QString &limitTitle = QStringLiteral("Travok娱乐管理"),
                                    MsgIcon icon = MsgIcon::None);

    TDMod *m_dm;
    Dataset *m_ds;
    QLabel *HeaderTitle = nullptr;

private:
    QVBoxLayout *m_body;
    QGridLayout *m_fields;
    QHBoxLayout *m_buttons;
    int m_nextRow[4] = {0, 0, 0, 0};
};

// The header strip of the program's windows: a picture and the title on a
// coloured ground. Returns the strip; *title receives the title label.
QWidget *headerStrip(QWidget *parent, const QString &text, int pictureKind, const QColor &ground,
                     const QColor &ink, int pointSize, QLabel **title = nullptr);
// Appends a row to a code-ordered dataset with the six-digit code after its
// last row ("000001" for none) and puts the focus into the name edit; a
// refusal is shown and nothing is appended.
bool appendWithSixDigitCode(QWidget *parent, Dataset *ds, const QString &codeField, QWidget *nameEdit);

// Calls fn whenever the widget loses the focus (an edit's OnExit).
void onFocusOut(QWidget *w, std::function<void()> fn);

// A label, a control and an optional red hint in one row of a field grid.
QLabel *placeField(QWidget *parent, QGridLayout *grid, int row, int col, const QString &label, QWidget *control,
                   const QString &hint = QString());

} // namespace ktv::config

namespace ktv::config {

// A list of typed codes and their names (areas, room types, production
// departments, statistic classes): the pattern exactly.
class TfrmCodeNameList : public TfrmMasterData {
    Q_OBJECT
public:
    struct Spec {
        const char *objectName;
        QString title;
        Dataset *dataset;
        QString codeField, codeLabel, codeHint;
        int codeWidth;
        QString nameField, nameLabel;
        bool deleteGuarded = true;
        bool firstOnCreate = true;
    };
    TfrmCodeNameList(QWidget *owner, const Spec &spec);
    DBEdit *EditCode;
    DBEdit *EditName;
protected:
    void newRecord() override;
};

} // namespace ktv::config
