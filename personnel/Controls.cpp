/*
 * Moves values between datasets and widgets in both directions. In a FieldBinder, user edits pass
 * through write(), which checks and stores them, while scrolling, opening, closing and field
 * changes come back through show(). m_refreshing is set while either one works, so that filling a
 * control is not taken for typing and a stored value is not shown over the user's input. TDBGrid
 * does the same for the current row with m_moving. bind() looks at the dataset's table and
 * connection, so both should be set up before it is called.
 */
#include "personnel/Controls.h"
#include <QPointer>
#include <QCalendarWidget>
#include <QMenu>
#include <QWidgetAction>
#include "personnel/Rules.h"
#include "platform/DataControls.h"
#include "platform/InputRules.h"
#include <QHeaderView>
#include <QPixmap>

namespace ktv::personnel {

QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QToolButton *makeToolButton(QWidget *parent, const char *name, const QString &caption, bool checkable)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setCheckable(checkable);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

QLabel *makeLabel(QWidget *parent, const QString &caption) { return new QLabel(caption, parent); }

// The button takes its name from target when it is created, so target needs its object name first.
// The click handler keeps a plain pointer to target, which must therefore live as long as the
// button can be clicked.
QToolButton *makeCalendarButton(QWidget *parent, QLineEdit *target)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(target->objectName() + QStringLiteral("Calendar"));
    b->setText(QStringLiteral("▾"));
    b->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(b);
    auto *calendar = new QCalendarWidget(menu);
    calendar->setGridVisible(true);
    auto *action = new QWidgetAction(menu);
    action->setDefaultWidget(calendar);
    menu->addAction(action);
    b->setMenu(menu);
    QObject::connect(calendar, &QCalendarWidget::clicked, b, [target, menu](const QDate &d) {
        // setText emits textChanged but not textEdited, so a FieldBinder bound to target does not
        // store a date chosen here; the date has to be read from the text.
        target->setText(d.toString(shortDateFormat()));
        menu->hide();
    });
    return b;
}

void info(QWidget *parent, const QString &text, const QString &title) { dlg::showMessage(parent, text, title, MsgIcon::Information); }
void error(QWidget *parent, const QString &text, const QString &title) { dlg::showMessage(parent, text, title, MsgIcon::Error); }
void warning(QWidget *parent, const QString &text, const QString &title) { dlg::showMessage(parent, text, title, MsgIcon::Warning); }
bool ask(QWidget *parent, const QString &text, MsgIcon icon, const QString &title) { return dlg::askYesNo(parent, text, title, icon); }

QVariant PersonnelGridModel::data(const QModelIndex &index, int role) const
{
    // Edit values are masked along with displayed ones, so neither role hands out the real value.
    // An unset showPersonal counts as no right; it is tested first because calling an empty
    // std::function throws.
    if ((role == Qt::DisplayRole || role == Qt::EditRole) && isPersonalField(fieldAt(index.column()))
        && !(showPersonal && showPersonal()))
        return maskedText();
    return DatasetModel::data(index, role);
}

TDBGrid::TDBGrid(QWidget *parent, const char *name, Dataset *ds, const QList<DatasetModel::Column> &columns)
    : QTableView(parent), m_ds(ds), m_model(new PersonnelGridModel(ds, this))
{
    setObjectName(QString::fromLatin1(name));
    if (!columns.isEmpty()) m_model->setColumns(columns);
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->setDefaultSectionSize(22);
    // Connected after setModel, which installs a new selection model. Rows count from 0 and
    // records from 1, so row 4 selects record 5. Moves made by follow() are ignored through
    // m_moving.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &i) {
        if (m_moving || !i.isValid() || !m_ds) return;
        if (i.row() + 1 != m_ds->recNo()) m_ds->setRecNo(i.row() + 1);
    });
    connect(this, &QTableView::doubleClicked, this, [this](const QModelIndex &i) {
        if (i.isValid()) emit recordDoubleClicked();
    });
    connect(ds, &Dataset::scrolled, this, &TDBGrid::follow);
    // A model reset drops the view's current index, so the row is set again from the dataset's
    // record.
    connect(m_model, &QAbstractItemModel::modelReset, this, &TDBGrid::follow);
}

void TDBGrid::follow()
{
    if (!m_ds || m_ds->recordCount() == 0 || m_ds->recNo() < 1) return;
    const QModelIndex want = m_model->index(m_ds->recNo() - 1, 0);
    // Leaving early when the row already matches keeps the user's current column; setCurrentIndex
    // below would jump to column 0.
    if (currentIndex().row() == want.row()) return;
    m_moving = true;
    setCurrentIndex(want);
    m_moving = false;
}

// Unmasking only unlocks the edit: the masked text stays until the caller fills in the real one.
void setMaskedEdit(QLineEdit *edit, bool masked)
{
    edit->setReadOnly(masked);
    if (masked) edit->setText(maskedText());
}

// ---------------------------------------------------------------- binder

FieldBinder::FieldBinder(Dataset *ds, QObject *parent) : QObject(parent), m_ds(ds)
{
    // Each binder adds itself to the dataset's chain; one that is gone passes
    // the change on, so binders may go in any order.
    ds->onFieldChange = [self = QPointer<FieldBinder>(this), previous = ds->onFieldChange](Dataset &d, const QString &field) {
        if (previous) previous(d, field);
        // Skipped during write(), since rewriting the control being typed in would move its
        // cursor.
        if (self && !self->m_refreshing) self->refreshField(field);
    };
    connect(ds, &Dataset::scrolled, this, &FieldBinder::refresh);
    connect(ds, &Dataset::opened, this, &FieldBinder::refresh);
    // After closing, show() finds the dataset inactive and blanks the controls.
    connect(ds, &Dataset::closed, this, &FieldBinder::refresh);
}

FieldBinder::~FieldBinder() = default;

QWidget *FieldBinder::control(const QString &field) const
{
    for (const Entry &e : m_entries)
        if (e.field == field) return e.widget;
    return nullptr;
}

void FieldBinder::write(const QString &field, const QVariant &value)
{
    if (m_refreshing || !m_ds->isActive()) return;
    if (m_hidePersonal && isPersonalField(field)) return;
    // An empty dataset takes a value only while a record is being entered, which isModified()
    // tells.
    if (m_ds->recordCount() == 0 && !m_ds->isModified()) return;
    // What is written is the typed value its column takes; an odd one is
    // refused, naming the field, and the control shows the record again.
    QVariant typed;
    QString refusal;
    if (!checkFieldInput(*m_ds, field, value, &typed, &refusal)) {
        QWidget *w = control(field);
        warning(w ? w->window() : nullptr, refusal);
        refreshField(field);
        return;
    }
    m_refreshing = true;
    try {
        m_ds->setValue(field, typed);
    } catch (...) {
        // The flag must be cleared on an exception too; left set, it would make write() drop every
        // later edit without a word.
        m_refreshing = false;
        throw;
    }
    m_refreshing = false;
}

static QVariant textValue(const QString &t) { return t.isEmpty() ? QVariant() : QVariant(t); }

void FieldBinder::bind(QLineEdit *w, const QString &field)
{
    m_entries << Entry{field, w};
    // A money or number column takes the shared money/number input.
    bool number = false;
    // The column rule is looked up once, at binding. Without an update table or an open connection
    // the edit stays plain text and number is false for good.
    if (!m_ds->updateTable().isEmpty() && m_ds->database().isOpen()) {
        const InputRule rule = columnRule(m_ds->database(), m_ds->updateTable(), field);
        number = rule.kind == InputRule::Money || rule.kind == InputRule::Integer || rule.kind == InputRule::Number;
        if (number) setNumberInput(w, rule);
    }
    connect(w, &QLineEdit::textEdited, this, [this, field, number](const QString &t) {
        write(field, number ? numberInputValue(t) : textValue(t));
    });
    show(m_entries.last());
}

void FieldBinder::bind(QComboBox *w, const QString &field)
{
    // Fill a fixed list before binding it: adding the first item to an empty combo box selects it,
    // and the signal would write that entry into the current record.
    m_entries << Entry{field, w};
    if (w->isEditable())
        connect(w, &QComboBox::editTextChanged, this, [this, field](const QString &t) { write(field, textValue(t)); });
    else
        // A list whose entries carry codes shows names and writes the code.
        connect(w, &QComboBox::currentIndexChanged, this, [this, field, w](int i) {
            // With no selection the code is invalid and the current text is empty, so null is
            // written.
            const QVariant code = i < 0 ? QVariant() : w->itemData(i);
            write(field, code.isValid() ? code : textValue(w->currentText()));
        });
    show(m_entries.last());
}

void FieldBinder::bind(QCheckBox *w, const QString &field)
{
    m_entries << Entry{field, w};
    connect(w, &QCheckBox::toggled, this, [this, field](bool on) { write(field, on ? 1 : 0); });
    show(m_entries.last());
}

void FieldBinder::bind(QPlainTextEdit *w, const QString &field)
{
    m_entries << Entry{field, w};
    connect(w, &QPlainTextEdit::textChanged, this, [this, field, w] { write(field, textValue(w->toPlainText())); });
    show(m_entries.last());
}

void FieldBinder::bind(QDateEdit *w, const QString &field)
{
    w->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // The minimum date stands for no date: it shows the blank special text and is written as null.
    // It must be set before show() runs, which falls back on it.
    w->setMinimumDate(QDate(1900, 1, 1));
    w->setSpecialValueText(QStringLiteral(" "));
    w->setCalendarPopup(true);
    m_entries << Entry{field, w};
    connect(w, &QDateEdit::dateChanged, this, [this, field, w](const QDate &d) {
        write(field, d == w->minimumDate() ? QVariant() : QVariant(d.toString(QStringLiteral("yyyy-MM-dd"))));
    });
    show(m_entries.last());
}

void FieldBinder::bindPhoto(QLabel *w, const QString &field)
{
    m_entries << Entry{field, w};
    show(m_entries.last());
}

void FieldBinder::refresh()
{
    for (const Entry &e : m_entries) show(e);
}

void FieldBinder::refreshField(const QString &field)
{
    for (const Entry &e : m_entries)
        if (e.field.compare(field, Qt::CaseInsensitive) == 0) show(e);
}

void FieldBinder::show(const Entry &e)
{
    if (!e.widget) return;
    // A closed dataset, one without records or one lacking the column leaves v null, and the
    // control is then shown empty instead of keeping the previous record's value.
    const bool has = m_ds->isActive() && (m_ds->recordCount() > 0 || m_ds->isModified()) && m_ds->fieldIndex(e.field) >= 0;
    const QVariant v = has ? m_ds->value(e.field) : QVariant();
    const QString text = v.isNull() ? QString() : v.toString();
    const bool masked = m_hidePersonal && isPersonalField(e.field);
    // The old state is restored rather than cleared, because show() can run inside write() through
    // the dataset's signals; clearing it there would lift the guard too early.
    const bool was = m_refreshing;
    m_refreshing = true;
    if (auto *le = qobject_cast<QLineEdit *>(e.widget)) {
        le->setText(masked ? maskedText() : text);
        if (masked) le->setReadOnly(true);
    } else if (auto *cb = qobject_cast<QComboBox *>(e.widget)) {
        // For a fixed list the first item decides: if it carries data, the value is looked up as
        // an integer code, otherwise as text. A value not found leaves nothing selected.
        if (cb->isEditable()) cb->setEditText(masked ? maskedText() : text);
        else if (cb->count() > 0 && cb->itemData(0).isValid()) cb->setCurrentIndex(v.isNull() ? -1 : cb->findData(v.toInt()));
        else cb->setCurrentIndex(cb->findText(text));
        if (masked) cb->setEnabled(false);
    } else if (auto *ch = qobject_cast<QCheckBox *>(e.widget)) {
        ch->setChecked(v.toInt() != 0);
    } else if (auto *pt = qobject_cast<QPlainTextEdit *>(e.widget)) {
        // Setting the same text again would reset the cursor and the undo history.
        if (pt->toPlainText() != text) pt->setPlainText(text);
    } else if (auto *de = qobject_cast<QDateEdit *>(e.widget)) {
        // Only the first ten characters count, so "2024-03-05 08:30:00" gives 2024-03-05. Empty or
        // unreadable text falls back to the minimum, shown blank.
        const QDate d = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
        de->setDate(d.isValid() ? d : de->minimumDate());
    } else if (auto *lb = qobject_cast<QLabel *>(e.widget)) {
        // The picture is scaled to the label's size at this moment; after a resize it takes
        // another refresh. Bytes that do not load as a picture clear the label.
        QPixmap pm;
        if (masked) lb->setText(maskedText());
        else if (!v.isNull() && pm.loadFromData(v.toByteArray())) lb->setPixmap(pm.scaled(lb->size(), Qt::KeepAspectRatio));
        else lb->clear();
    }
    m_refreshing = was;
}

// ---------------------------------------------------------------- module frame

TModuleForm::TModuleForm(QWidget *owner, const char *name) : QWidget(owner)
{
    setObjectName(QString::fromLatin1(name));
    setAttribute(Qt::WA_DeleteOnClose, false);
}

void TModuleForm::closeModule()
{
    // Receivers are told while the window still exists. deleteLater frees it once control is back
    // in the event loop, so one of its own buttons may start the closing.
    emit moduleClosed();
    hide();
    deleteLater();
}

} // namespace ktv::personnel
