#pragma once
// The frame the personnel editors share: a modal window over one dataset's
// current record with its controls bound to the fields, and the closing
// rule (a record still being edited asks Yes/No/Cancel: Cancel stays, Yes
// saves and closes, No discards and closes).
#include "personnel/Controls.h"
#include <QFormLayout>
#include <QGridLayout>
#include <QTabWidget>

namespace ktv::personnel {

class TRecordEditor : public KDialog {
    Q_OBJECT
public:
    TRecordEditor(QWidget *owner, const char *name, const QString &caption, Dataset *ds, const QString &closeQuestion);
    ~TRecordEditor() override;

    FieldBinder *Binder;
    Dataset *dataset() const { return m_ds; }

    // Saves the record; false (after its own message) when nothing was saved.
    // Every post the dataset makes on its own runs it too (its save hook).
    virtual bool Save() = 0;
    // Discards the record's changes.
    virtual void Discard();
    // True while something is being edited and differs from the record as
    // it was shown (a new record that nothing was typed into is not dirty).
    virtual bool isDirty() const { return recordChanged(); }
    bool recordChanged() const;
    // The record as it is now counts as unchanged: run when a record is
    // shown and when the editor starts a new one.
    void markUnchanged();
    void done(int r) override;
    // "确定": saves and closes with 1.
    void OkClick();

    // Controls named "db_" + field, added to a grid of label/control pairs.
    QLineEdit *addEdit(QGridLayout *g, int row, int col, const QString &field, const QString &caption, bool readOnly = false);
    QComboBox *addCombo(QGridLayout *g, int row, int col, const QString &field, const QString &caption,
                        const QStringList &items, bool editable = true);
    QDateEdit *addDate(QGridLayout *g, int row, int col, const QString &field, const QString &caption);
    QCheckBox *addCheck(QGridLayout *g, int row, int col, const QString &field, const QString &caption);
    QPlainTextEdit *addMemo(QWidget *parent, const QString &field);

    // The personal columns shared by applicant files and personnel files,
    // with their suggestion lists, from the given grid row on; returns the
    // next free row.
    int addPersonalFields(QGridLayout *g, int row);
    // Runs the identity check when the focus leaves `edit`, keeping the
    // focus there for an invalid number.
    void watchIdNumber(QLineEdit *edit);

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    Dataset *m_ds;
    QVector<QVariant> m_shown;      // the record as shown; empty when none
    QString m_question;
    QLineEdit *m_idEdit = nullptr;
};

QStringList heightList();

} // namespace ktv::personnel
