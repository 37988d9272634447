/*
 * Ties edits, check boxes, combos, time pickers, radio buttons and a grid to a Dataset. Each
 * single-field control has a FieldBinding: dataset signals lead to the control's refresh callback,
 * and the user's changes go through write() to Dataset::setValue. While a control writes,
 * m_writing holds back the refreshes its own write sets off. A refresh in turn must not write, so
 * the controls listen to signals that only user action raises, or block the signal. DBGrid works
 * on whole rows: a chosen row moves the dataset, the dataset's signals move the selection, and
 * m_syncing breaks the circle.
 */
#include "platform/DataControls.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/InputRules.h"
#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QToolTip>

namespace ktv {

// Call it from inside a catch block: std::current_exception() is null anywhere else.
void showCaughtException() { Application::showException(std::current_exception()); }

namespace {
// Fits once the grid's geometry has settled (its row header and scroll bars
// take their room after the resize that asked for it). Each fit starts from
// the widths the columns were given (by the form or by the user), so a
// column narrowed while the grid was empty widens again for its values.
class ColumnFitter : public QObject {
public:
    // The fitter is a child of the grid and goes with it. It watches the viewport, not the grid,
    // because the viewport's width is what the columns have to fit into.
    explicit ColumnFitter(QTableView *grid) : QObject(grid), m_grid(grid)
    {
        grid->viewport()->installEventFilter(this);
        QHeaderView *h = grid->horizontalHeader();
        // Only widths set from outside count as given. Without the m_fitting test a narrowed width
        // would be recorded as given, and the column could never widen again.
        connect(h, &QHeaderView::sectionResized, this, [this](int i, int, int size) {
            if (!m_fitting) m_given[i] = size;
        });
        // Widths are kept by section index, so they mean nothing once the number of columns has
        // changed.
        connect(h, &QHeaderView::sectionCountChanged, this, [this] {
            m_given.clear();
            later();
        });
    }
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Resize) later();
        // The resize is only observed; returning true would keep it from the viewport.
        return false;
    }
    // Folds many requests into one fit: a reset, a caption change and a resize in the same turn of
    // the event loop queue a single call.
    void later()
    {
        if (m_pending) return;
        m_pending = true;
        QMetaObject::invokeMethod(this, [this] {
            // Cleared before the fit, so a resize that the fit itself causes, such as a scroll bar
            // going away, can queue another one.
            m_pending = false;
            fit();
        }, Qt::QueuedConnection);
    }
private:
    // Works in two passes. The first adds up the given widths (total) and what the columns could
    // spare above their need (slack); the second takes the excess from each column in proportion
    // to its spare width. Starting from m_given rather than from the present sizes keeps repeated
    // fits from shrinking the columns step by step.
    void fit()
    {
        QHeaderView *h = m_grid->horizontalHeader();
        const int n = h->count();
        // A stretched last column takes what is left; it only asks for its need.
        const int last = h->stretchLastSection() && n > 0 ? h->logicalIndex(n - 1) : -1;
        QList<int> need(n, 0);
        qint64 total = 0, slack = 0;
        for (int i = 0; i < n; ++i) {
            if (h->isSectionHidden(i)) continue;
            // A column that was not resized since the last change of count has no entry yet; its
            // present size becomes its given width.
            if (!m_given.contains(i)) m_given[i] = h->sectionSize(i);
            // The cast is needed because QTableView makes sizeHintForColumn protected, while it is
            // public in QAbstractItemView.
            need[i] = std::max(h->sectionSizeHint(i), static_cast<QAbstractItemView *>(m_grid)->sizeHintForColumn(i));
            if (i == last) {
                total += need[i];
                continue;
            }
            total += m_given[i];
            slack += std::max(0, m_given[i] - need[i]);
        }
        // The excess to take back, at most the slack. With no slack it is 0, which also keeps the
        // division by slack below from being reached.
        const qint64 give = std::clamp<qint64>(total - m_grid->viewport()->width(), 0, slack);
        m_fitting = true;
        for (int i = 0; i < n; ++i) {
            if (h->isSectionHidden(i) || i == last) continue;
            const int extra = std::max(0, m_given[i] - need[i]);
            // Shares are rounded up so that together they cover the excess. Given widths 200 and
            // 150, needs 100 and 120, viewport 300: excess 50, slack 130, so the columns give up
            // 39 and 12 and become 161 and 138, 299 in all. As give never exceeds slack, no column
            // drops below its need.
            const int size = give == 0 ? m_given[i] : m_given[i] - int((extra * give + slack - 1) / slack);
            if (h->sectionSize(i) != size) h->resizeSection(i, size);
        }
        // The stretched column may still have its old width after the others changed. It loses
        // what sticks out, down to its need: length 320 in a viewport of 300 takes it from 90 to
        // 70.
        if (last >= 0 && h->length() > m_grid->viewport()->width())
            h->resizeSection(last, std::max(need[last], h->sectionSize(last) - (h->length() - m_grid->viewport()->width())));
        m_fitting = false;
    }

    QTableView *m_grid;
    // Section index to the width the column returns to when there is room.
    QHash<int, int> m_given;
    bool m_pending = false;
    bool m_fitting = false;
};
} // namespace

// Call it after setModel: the connections go to the model the grid has now, and a model set later
// would not be followed.
void keepColumnsInView(QTableView *grid)
{
    auto *fitter = new ColumnFitter(grid);
    const auto fit = [fitter] { fitter->later(); };
    QObject::connect(grid->model(), &QAbstractItemModel::modelReset, fitter, fit);
    QObject::connect(grid->model(), &QAbstractItemModel::headerDataChanged, fitter, fit);
    QObject::connect(grid->model(), &QAbstractItemModel::layoutChanged, fitter, fit);
}

// Holds a plain pointer and does not own the dataset, which must outlive every use of dataSet().
DataSource::DataSource(Dataset *ds, QObject *parent, const QString &objectName) : QObject(parent), m_ds(ds)
{
    setObjectName(objectName);
}

// ---- FieldBinding

FieldBinding::FieldBinding(QWidget *control, Dataset *ds, const QString &field, std::function<void()> refresh)
    : QObject(control), m_control(control), m_ds(ds), m_field(field), m_refresh(std::move(refresh))
{
    // The control being typed into shows what the user typed, not the record it is writing.
    const auto all = [this] {
        if (!m_writing) refreshNow();
    };
    // rowInserted is not needed here, as the dataset emits stateChanged right after it. The
    // constructor does not refresh by itself: the callbacks use the control's m_binding, which is
    // assigned only when this returns, so each control calls refreshNow() afterwards.
    connect(ds, &Dataset::opened, this, all);
    connect(ds, &Dataset::closed, this, all);
    connect(ds, &Dataset::scrolled, this, all);
    connect(ds, &Dataset::stateChanged, this, all);
    connect(ds, &Dataset::rowChanged, this, all);
    connect(ds, &Dataset::rowRemoved, this, all);
    // The dataset sends the name as its own column list spells it, which may differ in case from
    // the name the form gave.
    connect(ds, &Dataset::fieldChanged, this, [this](const QString &f) {
        if (f.compare(m_field, Qt::CaseInsensitive) == 0 && !m_writing) refreshNow();
    });
}

// An insert counts even when the dataset has no rows, because the new row lives in the edit buffer
// until it is posted.
bool FieldBinding::hasRecord() const
{
    if (!m_ds || !m_ds->isActive()) return false;
    return m_ds->state() == Dataset::Insert || !m_ds->isEmpty();
}

// An unknown field reads as an invalid value, just like a missing record, so the control stays
// blank; writing to it raises an error that write() shows.
QVariant FieldBinding::value() const
{
    if (!hasRecord() || m_ds->fieldIndex(m_field) < 0) return QVariant();
    return m_ds->value(m_field);
}

void FieldBinding::refreshNow()
{
    m_control->setEnabled(hasRecord());
    m_refresh();
}

// Dataset::setValue may emit both stateChanged, on entering edit state, and fieldChanged;
// m_writing covers the two. After a successful write the control is not refreshed, so a half-typed
// number such as "5." is left as typed.
void FieldBinding::write(const QVariant &value)
{
    if (!hasRecord()) return;
    m_writing = true;
    try {
        m_ds->setValue(m_field, value);
    } catch (const InputRefused &refused) {
        // Reset before the message and the refresh, so that dataset signals arriving from here on
        // reach the control again. Every way out of this method has to clear the flag, or the
        // control would stop following the record.
        m_writing = false;
        // Nothing is written: the control shows the record's value again.
        dlg::showMessage(m_control->window(), refused.message(), m_control->window()->windowTitle(), MsgIcon::Warning);
        refreshNow();
        return;
    } catch (...) {
        // Other errors, such as an unknown field, end here, since an exception must not leave a
        // slot that the event loop called.
        m_writing = false;
        showCaughtException();
        refreshNow();
        return;
    }
    m_writing = false;
}

// ---- the money/number input

void setNumberInput(QLineEdit *edit, const InputRule &rule, const QString &pattern)
{
    // Counts the digits before the decimal point. Money limits are in cents: 10000 gives 100, so
    // three digits; an integer limit of 999999999 gives nine.
    int whole = 0;
    for (qint64 m = rule.kind == InputRule::Money ? rule.max / 100 : rule.max; m > 0; m /= 10) ++whole;
    const int decimals = rule.kind == InputRule::Money ? 2 : rule.kind == InputRule::Number ? rule.scale : 0;
    // ASCII digits only: a full-width digit is refused, never read as a digit.
    QString accepted = pattern;
    if (accepted.isEmpty()) {
        // Limits the number of digits, not the value: with a maximum of 100 this pattern still
        // takes 999, so a strict limit needs a pattern from the caller, as in setPercent. The
        // {0,n} counts let the text be empty or unfinished while it is typed.
        accepted = QStringLiteral("[0-9]{0,%1}").arg(qMax(1, whole));
        if (decimals > 0) accepted += QStringLiteral("(\\.[0-9]{0,%1})?").arg(decimals);
    }
    // Only a validator this edit owns is replaced for good; one with another parent may serve
    // other edits. deleteLater, because the old one is still installed until the next statement.
    if (QObject *old = const_cast<QValidator *>(edit->validator()); old && old->parent() == edit) old->deleteLater();
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(accepted), edit));
    const QString most = rule.kind == InputRule::Money ? Money::fromCents(rule.max).toDisplay() : QString::number(rule.max);
    const QString hint = decimals > 0
                             ? QStringLiteral("【%1】只能输入0到%2之间、最多%3位小数的数值。").arg(rule.caption, most).arg(decimals)
                             : QStringLiteral("【%1】只能输入0到%2之间的整数。").arg(rule.caption, most);
    // The property doubles as the mark that the signal is connected, so it must be read before it
    // is set. A second call, as from setPercent, then changes only the hint, which the handler
    // looks up at each refusal, and the tip is not shown twice.
    const bool connected = edit->property("inputHint").isValid();
    edit->setProperty("inputHint", hint);
    if (connected) return;
    QObject::connect(edit, &QLineEdit::inputRejected, edit, [edit] {
        const QString why = edit->property("inputHint").toString();
        edit->setProperty("inputRefused", why);
        QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), why, edit);
    });
}

// Returns the trimmed text, not a number: " 12.50 " becomes the text "12.50", and
// Dataset::setValue turns it into the column's type.
QVariant numberInputValue(const QString &text)
{
    const QString t = text.trimmed();
    // Not yet a number while it is typed: nothing.
    return t.isEmpty() || t == QLatin1String(".") ? QVariant() : QVariant(t);
}

// ---- DBEdit

DBEdit::DBEdit(Dataset *ds, const QString &field, QWidget *parent, Kind kind) : QLineEdit(parent), m_kind(kind)
{
    setObjectName(QStringLiteral("DBEdit_") + field);
    // The validator is set before the first refresh. The field name serves as the caption in the
    // hint.
    if (kind == Integer) setNumberInput(this, InputRule::integer(field, 0, 999'999'999));
    else if (kind == Money) setNumberInput(this, InputRule::money(field));
    m_binding = new FieldBinding(this, ds, field, [this] { refresh(); });
    // textEdited is not emitted by setText, so a refresh does not write the value back.
    connect(this, &QLineEdit::textEdited, this, [this](const QString &text) {
        // A masked text not yet complete is stored as shown, blanks
        // included, so it never reads as another valid value. Numbers go
        // as typed values, checked by the column they are written to.
        if (m_kind == Text) m_binding->write(inputMask().isEmpty() || hasAcceptableInput() ? text : displayText());
        else m_binding->write(numberInputValue(text));
    });
    m_binding->refreshNow();
}

// Replaces the validator set in the constructor. The Money limit of 10000 is 100.00 in cents, and
// its pattern takes 99.99 and 100.00 but not 100.5.
void DBEdit::setPercent()
{
    if (m_kind == Money)
        setNumberInput(this, InputRule::money(m_binding->field(), 10000),
                       QStringLiteral("100(\\.0{0,2})?|[0-9]{0,2}(\\.[0-9]{0,2})?"));
    else
        setNumberInput(this, InputRule::integer(m_binding->field(), 0, 100), QStringLiteral("100|[0-9]{0,2}"));
}

// Changes what can be typed, not m_kind: a Text edit still writes its text as it stands, without
// numberInputValue.
void DBEdit::setUnsigned()
{
    setNumberInput(this, InputRule::integer(m_binding->field(), 0, 999'999'999));
}

void DBEdit::refresh()
{
    const QVariant v = m_binding->value();
    QString text;
    if (v.isValid() && !v.isNull()) {
        // Qualified, because inside this class plain Money is the enumerator of Kind.
        if (m_kind == Money) text = ktv::Money::fromVariant(v).toDisplay();
        else if (m_kind == Integer) text = QString::number(v.toLongLong());
        else text = v.toString();
    }
    // setText moves the cursor to the end and drops the undo history, so it is left out when the
    // text is already right.
    if (text != this->text()) setText(text);
}

// ---- DBCheckBox

DBCheckBox::DBCheckBox(Dataset *ds, const QString &field, const QString &caption, QWidget *parent)
    : QCheckBox(caption, parent)
{
    setObjectName(QStringLiteral("DBCheckBox_") + field);
    m_binding = new FieldBinding(this, ds, field, [this] { refresh(); });
    // clicked comes from the user, not from setChecked, so refreshing writes nothing.
    connect(this, &QCheckBox::clicked, this, [this](bool checked) { m_binding->write(checked ? 1 : 0); });
    m_binding->refreshNow();
}

void DBCheckBox::refresh()
{
    const QVariant v = m_binding->value();
    bool on = false;
    // A flag may arrive as a Boolean, a number or text, depending on the database: 1 and "1" are
    // on, 0 and "0" are off.
    if (v.isValid() && !v.isNull()) on = v.typeId() == QMetaType::Bool ? v.toBool() : v.toDouble() != 0.0;
    setChecked(on);
}

// ---- DBLookupComboBox

DBLookupComboBox::DBLookupComboBox(Dataset *ds, const QString &field, Dataset *listSource, const QString &keyField,
                                   const QString &listField, QWidget *parent)
    : QComboBox(parent), m_list(listSource), m_keyField(keyField), m_listField(listField)
{
    setObjectName(QStringLiteral("DBLookup_") + field);
    m_binding = new FieldBinding(this, ds, field, [this] { refresh(); });
    // Always in this order: refilling loses the selection, and Qt selects the first entry added to
    // an empty combo, so refresh() has to restore the record's own.
    const auto refill = [this] { fillList(); refresh(); };
    connect(listSource, &Dataset::opened, this, refill);
    connect(listSource, &Dataset::closed, this, refill);
    connect(listSource, &Dataset::rowInserted, this, refill);
    connect(listSource, &Dataset::rowChanged, this, refill);
    connect(listSource, &Dataset::rowRemoved, this, refill);
    connect(this, &QComboBox::activated, this, [this](int index) {
        m_binding->write(m_keys.value(index));
    });
    fillList();
    m_binding->refreshNow();
}

// m_keys runs parallel to the entries: m_keys[i] is the key of entry i, so both are cleared and
// filled together. Keys are trimmed so that padded columns compare equal; the shown text is left
// as read.
void DBLookupComboBox::fillList()
{
    clear();
    m_keys.clear();
    if (!m_list || !m_list->isActive()) return;
    const int k = m_list->fieldIndex(m_keyField), l = m_list->fieldIndex(m_listField);
    for (int r = 0; r < m_list->recordCount(); ++r) {
        m_keys << m_list->valueAt(r, k).toString().trimmed();
        addItem(m_list->valueAt(r, l).toString());
    }
}

// With no value, or a key that is not in the list, nothing is selected and the record keeps its
// value. Of duplicate keys the first is shown.
void DBLookupComboBox::refresh()
{
    const QVariant v = m_binding->value();
    setCurrentIndex(v.isValid() && !v.isNull() ? int(m_keys.indexOf(v.toString().trimmed())) : -1);
}

QString DBLookupComboBox::keyValue() const { return m_keys.value(currentIndex()); }

// Writes by itself, since setCurrentIndex does not emit activated. Pass the key without
// surrounding blanks, as the stored keys are trimmed; an unknown key clears the selection and
// writes an empty text.
void DBLookupComboBox::selectKey(const QString &key)
{
    const int i = int(m_keys.indexOf(key));
    setCurrentIndex(i);
    m_binding->write(i < 0 ? QString() : m_keys[i]);
}

// ---- DBComboBox

DBComboBox::DBComboBox(Dataset *ds, const QString &field, const QStringList &items, bool editable, QWidget *parent)
    : QComboBox(parent), m_items(items)
{
    setObjectName(QStringLiteral("DBCombo_") + field);
    setEditable(editable);
    // Otherwise pressing Enter would add the typed text to the entries.
    if (editable) setInsertPolicy(QComboBox::NoInsert);
    addItems(items);
    m_binding = new FieldBinding(this, ds, field, [this] { refresh(); });
    // lineEdit() is null for a combo that is not editable.
    if (editable) connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString &t) { store(t); });
    connect(this, &QComboBox::activated, this, [this](int i) { store(itemText(i)); });
    m_binding->refreshNow();
}

// In numeric mode " 12 " is written as the number 12, while empty text, "abc" or "12.5" is written
// as NULL.
void DBComboBox::store(const QString &text)
{
    if (!m_numeric) {
        m_binding->write(text);
        return;
    }
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    m_binding->write(ok ? QVariant(n) : QVariant());
}

void DBComboBox::refresh()
{
    const QVariant v = m_binding->value();
    const QString text = v.isValid() && !v.isNull() ? v.toString().trimmed() : QString();
    if (isEditable()) {
        if (currentText() != text) setEditText(text);
        return;
    }
    // Drop the extra entry a previous record needed, add one for this record's.
    while (count() > m_items.size()) removeItem(count() - 1);
    // Entries past m_items are the temporary one: with three fixed entries, an unlisted value is
    // shown at index 3 and removed at the next refresh. Entries added from outside would be
    // removed the same way.
    int i = int(m_items.indexOf(text));
    if (i < 0 && !text.isEmpty()) {
        addItem(text);
        i = count() - 1;
    }
    setCurrentIndex(i);
}

// Neither setEditText nor setCurrentIndex raises the signals that store, so the value is stored
// here. In a fixed list a text without an entry changes nothing.
void DBComboBox::choose(const QString &text)
{
    if (isEditable()) {
        setEditText(text);
        store(text);
        return;
    }
    const int i = findText(text);
    if (i < 0) return;
    setCurrentIndex(i);
    store(itemText(i));
}

// ---- DBTimePicker

DBTimePicker::DBTimePicker(Dataset *ds, const QString &field, QWidget *parent) : QTimeEdit(parent)
{
    setObjectName(QStringLiteral("DBTime_") + field);
    setDisplayFormat(QStringLiteral("HH:mm:ss"));
    m_binding = new FieldBinding(this, ds, field, [this] { refresh(); });
    // Refreshes block the signal, so only the user's changes are written.
    connect(this, &QTimeEdit::timeChanged, this, [this](QTime t) {
        m_binding->write(t.toString(QStringLiteral("HH:mm:ss")));
    });
    m_binding->refreshNow();
}

// A missing or unreadable time shows as 00:00:00 without being written; the record keeps its value
// until the user changes the time. The blocker is needed because setTime emits timeChanged just as
// typing does.
void DBTimePicker::refresh()
{
    const QVariant v = m_binding->value();
    const QTime t = QTime::fromString(v.toString().trimmed(), QStringLiteral("HH:mm:ss"));
    const QSignalBlocker block(this);
    setTime(t.isValid() ? t : QTime(0, 0));
}

// ---- DBRadioGroup

DBRadioGroup::DBRadioGroup(Dataset *ds, const QString &field, const QString &caption, const QStringList &captions,
                           const QVariantList &values, QWidget *parent)
    : QGroupBox(caption, parent), m_group(new QButtonGroup(this)), m_values(values)
{
    setObjectName(QStringLiteral("DBRadio_") + field);
    auto *l = new QGridLayout(this);
    for (int i = 0; i < captions.size(); ++i) {
        auto *b = new QRadioButton(captions[i], this);
        // The id is the index into captions and values alike, so the two lists must run in step.
        m_group->addButton(b, i);
        l->addWidget(b, 0, i);
    }
    m_binding = new FieldBinding(this, ds, field, [this] { refresh(); });
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) { m_binding->write(m_values.value(id)); });
    m_binding->refreshNow();
}

// Positions follow from the button ids, so it can be called again with another count. With two
// columns, id 3 goes to row 1, column 1; a count below 1 is taken as 1.
void DBRadioGroup::setColumns(int columns)
{
    auto *l = static_cast<QGridLayout *>(layout());
    const QList<QAbstractButton *> buttons = m_group->buttons();
    for (QAbstractButton *b : buttons) l->removeWidget(b);
    for (QAbstractButton *b : buttons) {
        const int i = m_group->id(b);
        l->addWidget(b, i / qMax(1, columns), i % qMax(1, columns));
    }
}

int DBRadioGroup::itemIndex() const { return m_group->checkedId(); }

// click() raises idClicked and so writes the value. While the group is disabled for want of a
// record it does nothing, and neither does an unknown index.
void DBRadioGroup::choose(int index)
{
    if (QAbstractButton *b = m_group->button(index)) b->click();
}

void DBRadioGroup::refresh()
{
    const QVariant v = m_binding->value();
    int found = -1;
    // Matches as text or as number, so an option "1" is found for a stored 1.0. The test for empty
    // text keeps it, which converts to 0, from selecting an option 0. If several options match,
    // the last one wins.
    if (v.isValid() && !v.isNull())
        for (int i = 0; i < m_values.size(); ++i)
            if (m_values[i].toString() == v.toString().trimmed()
                || (m_values[i].canConvert<double>() && v.toDouble() == m_values[i].toDouble() && !v.toString().isEmpty()))
                found = i;
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // for the moment; otherwise a record without a matching value would keep showing the previous
    // one's option.
    m_group->setExclusive(false);
    for (QAbstractButton *b : m_group->buttons()) b->setChecked(m_group->id(b) == found);
    m_group->setExclusive(true);
}

// ---- DBGrid

DBGrid::DBGrid(Dataset *ds, const QList<DatasetModel::Column> &columns, QWidget *parent)
    : QTableView(parent), m_ds(ds), m_model(new DatasetModel(ds, this))
{
    m_model->setColumns(columns);
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->setDefaultSectionSize(22);
    verticalHeader()->hide();
    for (int c = 0; c < columns.size(); ++c)
        if (columns[c].width > 0) setColumnWidth(c, columns[c].width);
    // A column without a width of its own is never narrower than its caption.
    const auto fitCaptions = [this, columns] {
        QHeaderView *h = horizontalHeader();
        for (int c = 0; c < h->count(); ++c)
            if ((c >= columns.size() || columns[c].width <= 0) && h->sectionSize(c) < h->sectionSizeHint(c))
                h->resizeSection(c, h->sectionSizeHint(c));
    };
    fitCaptions();
    connect(m_model, &QAbstractItemModel::modelReset, this, fitCaptions);
    connect(m_model, &QAbstractItemModel::headerDataChanged, this, fitCaptions);
    // Comes after setModel, and after fitCaptions is connected, so the captions' widths are
    // already set when the queued fit runs.
    keepColumnsInView(this);
    // The model resets on these first (it was connected first); then the selection follows.
    const auto sync = [this] { syncFromDataset(); };
    connect(ds, &Dataset::opened, this, sync);
    connect(ds, &Dataset::scrolled, this, sync);
    connect(ds, &Dataset::rowInserted, this, sync);
    connect(ds, &Dataset::rowRemoved, this, sync);
    connect(ds, &Dataset::stateChanged, this, sync);
    connect(ds, &Dataset::closed, this, sync);
    // The press has already tried to move the dataset. If the move was refused, the dataset is on
    // another row and rowClicked is not emitted.
    connect(this, &QTableView::clicked, this, [this](const QModelIndex &i) {
        if (i.isValid() && m_ds && m_ds->recNo() - 1 == i.row()) emit rowClicked(i.row());
    });
    // Must follow setModel, which gives the view a new selection model.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &cur) {
                if (!m_syncing && cur.isValid()) selectRow(cur.row());
            });
    syncFromDataset();
}

bool DBGrid::selectRow(int row)
{
    if (!m_ds || !m_ds->isActive() || row < 0) return false;
    if (row >= m_ds->recordCount()) return m_ds->state() == Dataset::Insert;   // the row being inserted
    // Already there, so nothing has to be saved. During an insert the call goes on even for the
    // same row number, because leaving the new row must save it or be refused.
    if (m_ds->recNo() - 1 == row && m_ds->state() != Dataset::Insert) return true;
    try {
        if (beforeMove) beforeMove();
        // Record numbers start at 1, rows at 0. setRecNo first saves pending changes, those of
        // detail datasets included, and throws when a save is refused.
        m_ds->setRecNo(row + 1);
    } catch (...) {
        syncFromDataset();
        // The click that asked for the row selects it again as the mouse is
        // released: the selection goes back to the dataset's row after it.
        QMetaObject::invokeMethod(this, [this] { syncFromDataset(); }, Qt::QueuedConnection);
        showCaughtException();
        return false;
    }
    syncFromDataset();
    return true;
}

// Setting the current index raises currentRowChanged, whose handler would move the dataset again;
// m_syncing stops that and also nested calls.
void DBGrid::syncFromDataset()
{
    if (m_syncing) return;
    m_syncing = true;
    int row = m_ds && m_ds->isActive() ? m_ds->recNo() - 1 : -1;
    // recordCount() leaves out the row being inserted: with three records the new one is row 3.
    if (m_ds && m_ds->state() == Dataset::Insert) row = m_ds->recordCount();   // the new row, shown last
    // The model may not have the row, for instance when the dataset is closed or empty; the
    // selection is then cleared instead.
    if (row >= 0 && row < m_model->rowCount()) {
        const QModelIndex idx = m_model->index(row, 0);
        selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(idx);
    } else {
        selectionModel()->clearSelection();
    }
    m_syncing = false;
}

} // namespace ktv
