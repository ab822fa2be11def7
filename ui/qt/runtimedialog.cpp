/*
 * Shows a gdialogForm as a Qt window and carries the operator's answers back to its
 * gdialogSession. The presenter keeps a window for each open session; the window builds widgets
 * from the form's controls and reports either a button with the values read from them, or a
 * cancel. After a button press it stays disabled until update() brings the next form or the window
 * is closed. Buttons of the plain button role are enabled while the required controls are filled,
 * a check that is suspended while code fills them. Once done is set, the window reports nothing
 * more to the session.
 */
#include "ui/qt/runtimedialog.h"

#include <algorithm>
#include <functional>
#include <set>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include "platform/locale.h"
#include "ui/qt/fieldcontrols.h"
#include "ui/qt/qtext.h"
#include "ui/qt/qtlayer.h"
#include "ui/qt/window.h"
#include "platform/shownText.h"

namespace {
// The cancel button has the base id itself and button n the base plus n, so subtracting the base
// gives the number that press() reports: 0xFF01 is button 1.
constexpr int32_t buttonIdBase = 0xFF00;
constexpr int32_t cancelButtonId = buttonIdBase;
constexpr int32_t firstButtonId = buttonIdBase + 1;
constexpr int ownerLookMs = 500;

QString fieldText(const std::string& cp1252) { return toQString(gstr(cp1252.data(), static_cast<int32_t>(cp1252.size()))); }

// A label's, an entry's or a button's text, as long as a person reads: measured and shown alike.
QString shown(const std::string& cp1252) { return fieldText(shownText(cp1252)); }

std::string bytes(const QString& text)
{
    gstr g = fromQString(text);
    return std::string(g.c_str(), static_cast<size_t>(g.length));
}

// QRect takes a width and a height, not the far edges; a rectangle given upside down becomes an
// empty one.
QRect place(const grect& r) { return QRect(r.left, r.top, std::max(0, r.right - r.left), std::max(0, r.bottom - r.top)); }

// This and the other tests by range depend on the order of the roles in gdialogRole: a role
// inserted within a range is taken in by it.
bool isField(gdialogRole role) { return role >= gdialogRole::realField && role <= gdialogRole::optionalTextField; }

bool isList(gdialogRole role) { return role >= gdialogRole::listBox && role <= gdialogRole::optionalSortedListBox; }

bool isCombo(gdialogRole role) { return role == gdialogRole::comboBox || role == gdialogRole::optionalComboBox; }

bool isRadio(gdialogRole role) { return role == gdialogRole::radioButton || role == gdialogRole::optionalRadioButton; }

bool isButton(gdialogRole role) { return role >= gdialogRole::button && role <= gdialogRole::cancelButton; }

// Characters are judged as the "C" locale classes them; a comma and a point are both decimal
// marks (readUserNumber), as is the separator in force.
bool acceptsRealCharacter(unsigned char c)
{
    // Control characters pass, Backspace among them. Characters are judged one by one, not the
    // number they form, so "1e-" can be typed.
    if (c < 0x20 || c == 0x7F || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == 'e' || c == 'E' || c == ',' || c == '.')
        return true;
    // A separator longer than one byte matches no typed character and is passed over.
    const std::string separator = userLocale().decimalSeparator;
    return separator.size() == 1 && static_cast<unsigned char>(separator[0]) == c;
}

bool acceptsIntegerCharacter(unsigned char c) { return c < 0x20 || c == 0x7F || (c >= '0' && c <= '9') || c == '+' || c == '-'; }

// The arrows beside an integer field: each press moves the field's number one step within the
// range, as do the Up and Down keys in the field.
class upDownArrows : public QWidget {
public:
    upDownArrows(QWidget* parent, QLineEdit* buddy, int32_t low, int32_t high)
        : QWidget(parent), buddy(buddy), low(low), high(high)
    {
        auto* up = new QToolButton(this);
        auto* down = new QToolButton(this);
        up->setArrowType(Qt::UpArrow);
        down->setArrowType(Qt::DownArrow);
        up->setAutoRepeat(true);
        down->setAutoRepeat(true);
        up->setFocusPolicy(Qt::NoFocus);
        down->setFocusPolicy(Qt::NoFocus);
        arrows[0] = up;
        arrows[1] = down;
        QObject::connect(up, &QToolButton::clicked, this, [this] { step(1); });
        QObject::connect(down, &QToolButton::clicked, this, [this] { step(-1); });
        if (buddy)
            buddy->installEventFilter(this);
    }
    void resizeEvent(QResizeEvent*) override
    {
        // The lower arrow takes the odd pixel: a height of 21 is split into 10 and 11, with no
        // gap.
        const int half = height() / 2;
        arrows[0]->setGeometry(0, 0, width(), half);
        arrows[1]->setGeometry(0, half, width(), height() - half);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The keys are taken from the field by returning true; other events go on to it.
        if (watched == buddy && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Up || key == Qt::Key_Down) {
                step(key == Qt::Key_Up ? 1 : -1);
                return true;
            }
        }
        return false;
    }
    // An empty or unreadable field starts from an end of the range: with 1 to 10, up gives 1 and
    // down gives 10. A number outside is brought to the nearest end. With low 10 and high 1, up
    // turns 5 into 4.
    void step(int direction)
    {
        if (!buddy || !isEnabled())
            return;
        bool ok = false;
        const long long now = buddy->text().trimmed().toLongLong(&ok);
        // A range given upside down turns the arrows round, as the platform's control does.
        const int32_t bottom = std::min(low, high);
        const int32_t top = std::max(low, high);
        const int sense = low <= high ? direction : -direction;
        long long next = ok ? now + sense : (sense > 0 ? bottom : top);
        next = std::clamp<long long>(next, bottom, top);
        buddy->setText(QString::number(next));
    }

    QLineEdit* buddy;
    int32_t low;
    int32_t high;

private:
    QToolButton* arrows[2] = {nullptr, nullptr};
};

void fillEntries(QListWidget* list, const std::vector<gdialogEntry>& entries, bool sorted)
{
    // Pointers are sorted, so the form's entries stay in their own order. Entries with equal texts
    // keep that order among themselves.
    std::vector<const gdialogEntry*> order;
    for (const gdialogEntry& e : entries)
        order.push_back(&e);
    if (sorted)
        std::stable_sort(order.begin(), order.end(), [](const gdialogEntry* a, const gdialogEntry* b) {
            return compareShown(shown(a->text), shown(b->text)) < 0;
        });
    list->clear();
    for (const gdialogEntry* e : order) {
        auto* line = new QListWidgetItem(shown(e->text), list);
        // The entry's number travels with the line, so that a choice is known by its data and not
        // by its place in a sorted list.
        line->setData(Qt::UserRole, e->data);
    }
}

// A choice is the entry's data plus one, and 0 is no choice: value 5 selects the entry with data
// 4. Without the test for value > 0, an entry with data -1 would answer to 0.
void selectEntry(QListWidget* list, int32_t value)
{
    for (int i = 0; i < list->count(); ++i)
        if (value > 0 && list->item(i)->data(Qt::UserRole).toInt() + 1 == value) {
            list->setCurrentRow(i);
            return;
        }
    // The selection is cleared as well as the current row, since selectedEntry() reads the
    // selection.
    list->setCurrentRow(-1);
    list->clearSelection();
}

int32_t selectedEntry(const QListWidget* list)
{
    const QList<QListWidgetItem*> chosen = list->selectedItems();
    return chosen.isEmpty() ? 0 : chosen.front()->data(Qt::UserRole).toInt() + 1;
}

// A drop-down menu that lets its window fit the dropped list before it opens.
class dropDownMenu : public QComboBox {
public:
    dropDownMenu(QWidget* parent, std::function<void(QComboBox*)> beforeDrop)
        : QComboBox(parent), beforeDrop(std::move(beforeDrop))
    {}
    void showPopup() override
    {
        beforeDrop(this);
        QComboBox::showPopup();
    }

private:
    std::function<void(QComboBox*)> beforeDrop;
};

void fillEntries(QComboBox* combo, const std::vector<gdialogEntry>& entries)
{
    combo->clear();
    for (const gdialogEntry& e : entries)
        combo->addItem(shown(e.text), e.data);
}

// findData() gives -1 for data that no entry has, which leaves the menu without a choice, as 0
// does.
void selectEntry(QComboBox* combo, int32_t value) { combo->setCurrentIndex(value > 0 ? combo->findData(value - 1) : -1); }

int32_t selectedEntry(const QComboBox* combo) { return combo->currentIndex() < 0 ? 0 : combo->currentData().toInt() + 1; }
}

// The stored width is one pixel more than the font's average character: a character of 6 by 13
// pixels gives units of 7 by 13.
void readDialogFontMetrics()
{
    const gsize character = gqtLayer::defaultGuiCharacterSize();
    setDialogUnits({character.cx + 1, character.cy});
}

// The window ---------------------------------------------------------------------------------

CScriptDialogWindow::CScriptDialogWindow(const gdialogForm& form, gdialogSession& session)
    : QDialog(nullptr), session(session), shownForm(form)
{
    setWindowTitle(shown(form.title));
    setFont(gqtLayer::defaultGuiFont());
    setFixedSize(std::max(1, form.client.cx), std::max(1, form.client.cy));
    hasCancel = form.find(cancelButtonId) != nullptr;
    // Without a cancel button the dialog cannot be cancelled: no close box.
    if (!hasCancel)
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    build(form);
    ownerWatch = new QTimer(this);
    ownerWatch->setInterval(ownerLookMs);
    QObject::connect(ownerWatch, &QTimer::timeout, this, [this] { lookAtOwner(); });
    ownerWatch->start();
    // The owner may be gone already: the window does not wait 500 ms to find it out.
    QTimer::singleShot(0, this, [this] { lookAtOwner(); });
}

CScriptDialogWindow::~CScriptDialogWindow() = default;

void CScriptDialogWindow::build(const gdialogForm& form)
{
    // Showing the values sets off the change handlers while part of the controls is still to be
    // made; updateOkButtons() below turns the checks on again.
    suspendChecks();
    const entry* previous = nullptr;
    for (const gdialogControl& c : form.controls) {
        QWidget* widget = makeControl(c, previous);
        if (!widget)
            continue;
        // A check box directly after another one continues its group; any other control starts
        // one. Of three check boxes in a row, only the first is marked.
        const bool group = c.role != gdialogRole::checkBox || !previous || previous->role != gdialogRole::checkBox;
        controls.push_back({c.id, c.role, widget, group});
        // previous points into controls, which may move its entries as it grows: it is used before
        // the push and set anew after it.
        previous = &controls.back();
        showValue(c, widget);
    }
    // A label's access key moves to the control it names: the next one that takes input.
    for (size_t i = 0; i < controls.size(); ++i) {
        const gdialogRole r = controls[i].role;
        if (r != gdialogRole::fieldLabel && r != gdialogRole::listLabel && r != gdialogRole::comboLabel)
            continue;
        for (size_t j = i + 1; j < controls.size(); ++j)
            if (isField(controls[j].role) || isList(controls[j].role) || isCombo(controls[j].role)) {
                static_cast<QLabel*>(controls[i].widget)->setBuddy(controls[j].widget);
                break;
            }
    }
    // Enter presses the first button, or the cancel button when there is no other.
    auto* chosen = qobject_cast<QPushButton*>(control(gdialogRole::button, firstButtonId));
    // control() looks for role and id together, so each role that button 1 may have needs a search
    // of its own.
    if (!chosen)
        chosen = qobject_cast<QPushButton*>(control(gdialogRole::uncheckedButton, firstButtonId));
    if (!chosen)
        chosen = qobject_cast<QPushButton*>(control(gdialogRole::cancelButton, cancelButtonId));
    if (chosen)
        chosen->setDefault(true);
    updateOkButtons();
    // focusId is a control's id, of which the part above 256 names the item: 0x0300 is item 3. A
    // negative one leaves the focus alone.
    if (form.focusId >= 0)
        focusItem(form.focusId / 256);
}

// Gives null for a role without a case, which build() skips. The cases may change the rectangle in
// at before the common end applies it; the arrows place themselves and return early.
QWidget* CScriptDialogWindow::makeControl(const gdialogControl& c, const entry* previous)
{
    QWidget* widget = nullptr;
    QRect at = place(c.rect);
    const gdialogMetrics units{dialogUnits().x, dialogUnits().y, 0};
    switch (c.role) {
    case gdialogRole::label:
    case gdialogRole::fieldUnits: {
        auto* label = new QLabel(shown(c.text), this);
        // Plain text keeps Qt from reading a text that looks like markup as rich text.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(c.role == gdialogRole::label);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        widget = label;
        break;
    }
    case gdialogRole::fieldLabel:
    case gdialogRole::listLabel:
    case gdialogRole::comboLabel: {
        auto* label = new QLabel(shown(c.text), this);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        widget = label;
        break;
    }
    case gdialogRole::separator: {
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        widget = line;
        break;
    }
    case gdialogRole::realField:
    case gdialogRole::integerField:
    case gdialogRole::passwordField:
    case gdialogRole::optionalPasswordField:
    case gdialogRole::textField:
    case gdialogRole::optionalTextField: {
        auto* edit = new QLineEdit(this);
        if (c.role == gdialogRole::passwordField || c.role == gdialogRole::optionalPasswordField)
            edit->setEchoMode(QLineEdit::Password);
        if (c.role == gdialogRole::realField)
            filterTypedCharacters(edit, acceptsRealCharacter);
        if (c.role == gdialogRole::integerField)
            filterTypedCharacters(edit, acceptsIntegerCharacter);
        // textChanged comes for texts set by code as well as typed ones, hence the react flag that
        // controlChanged() tests.
        QObject::connect(edit, &QLineEdit::textChanged, this, [this] { controlChanged(); });
        widget = edit;
        break;
    }
    case gdialogRole::upDown: {
        // Attached to the right edge of its field (id - 4), which gives up the room.
        auto* buddy = qobject_cast<QLineEdit*>(control(gdialogRole::integerField, c.id - 4));
        auto* arrows = new upDownArrows(this, buddy, c.low, c.high);
        const int width = std::max(12, style()->pixelMetric(QStyle::PM_ScrollBarExtent));
        if (buddy) {
            QRect field = buddy->geometry();
            // With a field at 10, 100 wide, and arrows 16 wide, the field shrinks to 84, its
            // right() is 93 and the arrows begin at 94.
            field.setWidth(std::max(0, field.width() - width));
            buddy->setGeometry(field);
            at = QRect(field.right() + 1, field.top(), width, field.height());
        }
        arrows->setGeometry(at);
        arrows->show();
        return arrows;
    }
    case gdialogRole::checkBox: {
        // No change handler is connected: a check box has no part in whether the dialog is
        // complete.
        auto* box = new QCheckBox(shown(c.text), this);
        widget = box;
        break;
    }
    case gdialogRole::radioButton:
    case gdialogRole::optionalRadioButton: {
        auto* radio = new QRadioButton(shown(c.text), this);
        // The options of one item form one group; the first option starts it.
        const int32_t item = c.id / 256;
        QButtonGroup* group = nullptr;
        // Only a radio button directly before this one and of the same item shares its group.
        // Without groups, Qt would let the options of different items uncheck one another, as they
        // have one parent.
        if (previous && isRadio(previous->role) && previous->id / 256 == item)
            group = static_cast<QRadioButton*>(previous->widget)->group();
        if (!group)
            group = new QButtonGroup(this);
        group->addButton(radio);
        // The button is already in the group here, so a size of 1 means the first option, which
        // can be reached by Tab; those added after it take the focus by a click.
        radio->setFocusPolicy(group->buttons().size() == 1 ? Qt::StrongFocus : Qt::ClickFocus);
        QObject::connect(radio, &QRadioButton::toggled, this, [this] { controlChanged(); });
        widget = radio;
        break;
    }
    case gdialogRole::listBox:
    case gdialogRole::sortedListBox:
    case gdialogRole::optionalListBox:
    case gdialogRole::optionalSortedListBox: {
        auto* list = new QListWidget(this);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        fillEntries(list, c.entries, c.role == gdialogRole::sortedListBox || c.role == gdialogRole::optionalSortedListBox);
        QObject::connect(list, &QListWidget::itemSelectionChanged, this, [this] { controlChanged(); });
        // A double click stands for button 1. While the checks are suspended, as after a press, it
        // does nothing.
        QObject::connect(list, &QListWidget::itemDoubleClicked, this, [this] {
            // A disabled button 1 is not pressed this way either: its items are not filled.
            for (const entry& e : controls)
                if (react && e.id == firstButtonId && isButton(e.role) && e.widget->isEnabled())
                    press(1);
        });
        widget = list;
        break;
    }
    case gdialogRole::comboBox:
    case gdialogRole::optionalComboBox: {
        auto* combo = new dropDownMenu(this, [this](QComboBox* menu) { fitDropDown(menu); });
        combo->setMaxVisibleItems(20);
        fillEntries(combo, c.entries);
        // The rectangle holds the dropped list as well; the box itself is one field high.
        const int dropped = units.y * 20 + 5;
        at.setHeight(at.height() > dropped ? at.height() - dropped : combo->sizeHint().height());
        QObject::connect(combo, &QComboBox::currentIndexChanged, this, [this] { controlChanged(); });
        widget = combo;
        break;
    }
    case gdialogRole::button:
    case gdialogRole::uncheckedButton:
    case gdialogRole::cancelButton: {
        auto* button = new QPushButton(shown(c.text), this);
        // Otherwise a button with the focus would take over Enter from the default button that
        // build() chose.
        button->setAutoDefault(false);
        const int32_t id = c.id - buttonIdBase;
        const bool cancels = c.role == gdialogRole::cancelButton || c.id == cancelButtonId;
        QObject::connect(button, &QPushButton::clicked, this, [this, id, cancels] {
            if (cancels)
                finishByUser();
            else
                press(id);
        });
        widget = button;
        break;
    }
    }
    if (!widget)
        return nullptr;
    widget->setFont(gqtLayer::defaultGuiFont());
    widget->setGeometry(at);
    widget->show();
    return widget;
}

void CScriptDialogWindow::showValue(const gdialogControl& c, QWidget* widget)
{
    if (isField(c.role)) {
        // A text that is already right is not set again, because setText() moves the cursor to the
        // end and forgets the undo history.
        if (auto* edit = qobject_cast<QLineEdit*>(widget); edit && bytes(edit->text()) != c.value)
            edit->setText(fieldText(c.value));
    } else if (c.role == gdialogRole::checkBox || isRadio(c.role)) {
        static_cast<QAbstractButton*>(widget)->setChecked(c.state != 0);
    } else if (isList(c.role)) {
        auto* list = static_cast<QListWidget*>(widget);
        selectEntry(list, c.state);
    } else if (isCombo(c.role)) {
        selectEntry(static_cast<QComboBox*>(widget), c.state);
    }
}

// The role is part of the key, so two controls may carry one id as long as their roles differ; of
// two alike in both, the first is found.
QWidget* CScriptDialogWindow::control(gdialogRole role, int32_t id) const
{
    for (const entry& e : controls)
        if (e.role == role && e.id == id)
            return e.widget;
    return nullptr;
}

bool CScriptDialogWindow::startsGroup(gdialogRole role, int32_t id) const
{
    for (const entry& e : controls)
        if (e.role == role && e.id == id)
            return e.group;
    return false;
}

std::pair<int32_t, int32_t> CScriptDialogWindow::upDownRange(int32_t id) const
{
    // upDownArrows declares no Q_OBJECT, so qobject_cast cannot be used here. The range comes back
    // as given, even upside down.
    if (auto* arrows = dynamic_cast<upDownArrows*>(control(gdialogRole::upDown, id)))
        return {arrows->low, arrows->high};
    return {0, 0};
}

gdialogForm CScriptDialogWindow::values() const
{
    // Starting from the form last shown hands back labels, ids and entries unchanged; only values
    // and states are read from the widgets.
    gdialogForm form = shownForm;
    for (gdialogControl& c : form.controls) {
        QWidget* widget = control(c.role, c.id);
        // Controls with the id 65535 keep what the form gave them, here and in update().
        if (!widget || c.id == 65535)
            continue;
        if (isField(c.role))
            c.value = bytes(static_cast<QLineEdit*>(widget)->text());
        else if (c.role == gdialogRole::checkBox || isRadio(c.role))
            c.state = static_cast<QAbstractButton*>(widget)->isChecked() ? 1 : 0;
        else if (isList(c.role))
            c.state = selectedEntry(static_cast<QListWidget*>(widget));
        else if (isCombo(c.role))
            c.state = selectedEntry(static_cast<QComboBox*>(widget));
    }
    return form;
}

void CScriptDialogWindow::controlChanged()
{
    if (react)
        updateOkButtons();
}

// Stays in force until updateOkButtons() runs: whoever suspends the checks must see to that call,
// and press() leaves it to update().
void CScriptDialogWindow::suspendChecks() { react = false; }

void CScriptDialogWindow::updateOkButtons()
{
    // Set before the return below, so that this call ends a suspension in any case.
    react = true;
    if (done)
        return;
    bool complete = true;
    std::map<int32_t, bool> choices; // radio groups that need a choice: item → one checked
    for (const entry& e : controls) {
        switch (e.role) {
        case gdialogRole::realField:
        case gdialogRole::integerField:
        case gdialogRole::passwordField:
        case gdialogRole::textField: complete = complete && !static_cast<QLineEdit*>(e.widget)->text().isEmpty(); break;
        case gdialogRole::radioButton:
            // Reading the map creates an entry that is false, so a group with nothing checked
            // still counts: item 3 stays false until one of its options is checked.
            choices[e.id / 256] = choices[e.id / 256] || static_cast<QRadioButton*>(e.widget)->isChecked();
            break;
        case gdialogRole::listBox:
        case gdialogRole::sortedListBox:
            complete = complete && !static_cast<QListWidget*>(e.widget)->selectedItems().isEmpty();
            break;
        case gdialogRole::comboBox: complete = complete && static_cast<QComboBox*>(e.widget)->currentIndex() >= 0; break;
        // Optional controls end up here and never hold the buttons back.
        default: break;
        }
    }
    for (const auto& [item, chosen] : choices)
        complete = complete && chosen;
    // The buttons are touched only when the answer changes, so okEnabled must match the state they
    // are in.
    if (complete == okEnabled)
        return;
    okEnabled = complete;
    // Buttons of the role uncheckedButton and the cancel button stay enabled whatever is missing.
    for (const entry& e : controls)
        if (e.role == gdialogRole::button)
            e.widget->setEnabled(complete);
}

void CScriptDialogWindow::fitDropDown(QComboBox* menu)
{
    // The list is made as wide as its longest text, a scroll bar and 5 pixels: 140 and 16 give
    // 161.
    const QFontMetrics metrics(font());
    int widest = 0;
    for (int i = 0; i < menu->count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(menu->itemText(i)));
    menu->view()->setMinimumWidth(widest + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 5);
}

void CScriptDialogWindow::press(int32_t buttonId)
{
    // One press is reported at a time: a second one is dropped until endWaiting() clears holding.
    if (holding || done)
        return;
    holding = true;
    setEnabled(false);
    setCursor(Qt::WaitCursor);
    const gdialogForm now = values();
    suspendChecks();
    // The session is told last: should it answer within this call, it finds the hold complete, and
    // nothing after it undoes what the answer did.
    session.pressed(buttonId, now);
}

void CScriptDialogWindow::update(const gdialogForm& form)
{
    // A form that arrives after the window has finished is dropped.
    if (done)
        return;
    suspendChecks();
    for (const gdialogControl& c : form.controls) {
        QWidget* widget = control(c.role, c.id);
        if (!widget || c.id == 65535)
            continue;
        // Lists are refilled only when their entries differ from those last shown, since refilling
        // loses the selection and the scroll position. The comparison needs the old shownForm,
        // which is therefore replaced after the loop.
        const gdialogControl* before = shownForm.find(c.id);
        if (before && before->entries.size() == c.entries.size() &&
            std::equal(c.entries.begin(), c.entries.end(), before->entries.begin(),
                       [](const gdialogEntry& a, const gdialogEntry& b) { return a.text == b.text && a.data == b.data; })) {
        } else if (isList(c.role)) {
            fillEntries(static_cast<QListWidget*>(widget), c.entries,
                        c.role == gdialogRole::sortedListBox || c.role == gdialogRole::optionalSortedListBox);
        } else if (isCombo(c.role)) {
            fillEntries(static_cast<QComboBox*>(widget), c.entries);
        }
        // This follows the refill, which would otherwise clear the choice just shown.
        showValue(c, widget);
    }
    shownForm = form;
    // The window is enabled before the focus is set, because a disabled control cannot take it.
    endWaiting();
    updateOkButtons();
    if (form.focusId >= 0)
        focusItem(form.focusId / 256);
}

void CScriptDialogWindow::endWaiting()
{
    holding = false;
    setEnabled(true);
    unsetCursor();
}

void CScriptDialogWindow::focusItem(int32_t item)
{
    // Item 3 has its main control at 768, while radio options 769 and 770 both give 3 when divided
    // by 256.
    const int32_t main = item * 256;
    QWidget* target = nullptr;
    QWidget* firstOption = nullptr;
    QWidget* checkedOption = nullptr;
    for (const entry& e : controls) {
        if (isButton(e.role) || e.role == gdialogRole::upDown || e.id == 65535)
            continue;
        if (e.id == main) {
            target = e.widget;
            break;
        }
        // A radio group has no control of the item's own id: its options stand for it.
        if (isRadio(e.role) && e.id / 256 == item) {
            firstOption = firstOption ? firstOption : e.widget;
            if (!checkedOption && static_cast<QRadioButton*>(e.widget)->isChecked())
                checkedOption = e.widget;
        }
    }
    // The item's own control comes first, then the option that is checked, then the first option.
    target = target ? target : checkedOption ? checkedOption : firstOption;
    if (!target)
        return;
    target->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(target))
        edit->selectAll();
}

void CScriptDialogWindow::lookAtOwner()
{
    // done is tested first, so that a finished window no longer asks the session anything.
    if (!done && !session.ownerAlive())
        finishByUser();
}

void CScriptDialogWindow::finishByUser()
{
    if (done)
        return;
    // Set before the session hears of the cancel, so that a further close or Escape on the way
    // cannot report it twice. Deletion waits for the event loop, as this may run inside a signal
    // of one of the window's own buttons.
    done = true;
    ownerWatch->stop();
    hide();
    session.cancelled();
    // The owner does not close a window that closed itself.
    deleteLater();
}

// Ends the window without a word to the session; deleting it is left to the caller.
void CScriptDialogWindow::closeQuietly()
{
    done = true;
    ownerWatch->stop();
    hide();
}

// Escape comes here. QDialog's own reject() is not called: finishByUser() hides the window, and
// without a cancel button the key does nothing.
void CScriptDialogWindow::reject()
{
    if (hasCancel)
        finishByUser();
}

void CScriptDialogWindow::closeEvent(QCloseEvent* event)
{
    // Qt is kept from closing the window by itself, so that closing takes the same path as the
    // cancel button.
    event->ignore();
    if (hasCancel)
        finishByUser();
}

// The presenter ------------------------------------------------------------------------------

gqtDialogPresenter::gqtDialogPresenter()
{
    // Units that are already set are left as they are.
    if (dialogUnits().x == 0)
        readDialogFontMetrics();
}

gqtDialogPresenter::~gqtDialogPresenter()
{
    // Deleting the windows directly cancels no session; entries whose window is already gone hold
    // null, which delete ignores.
    for (auto& [session, window] : windows)
        delete window.data();
}

gdialogMetrics gqtDialogPresenter::metrics()
{
    const gdialogUnits units = dialogUnits();
    return {units.x, units.y, QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent)};
}

int32_t gqtDialogPresenter::textWidth(const std::string& text, bool prefix)
{
    const QFontMetrics metrics(gqtLayer::defaultGuiFont());
    // With prefix, "&OK" is measured as "OK"; without it the "&" counts as a character.
    const QString line = prefix ? withoutMnemonics(shown(text)) : shown(text);
    return metrics.horizontalAdvance(line);
}

gsize gqtDialogPresenter::wrappedTextSize(const std::string& text, int32_t width)
{
    const QFontMetrics metrics(gqtLayer::defaultGuiFont());
    // The height is practically unlimited, so only the width decides where lines break; a width
    // below 1 is raised to 1.
    const QRect r = metrics.boundingRect(QRect(0, 0, std::max(1, width), 0x3FFFFFFF), Qt::TextWordWrap, shown(text));
    return {r.width(), r.height()};
}

bool gqtDialogPresenter::open(const gdialogForm& form, gdialogSession& session)
{
    // A session has one window at most: an earlier one is closed without a cancel, even when no
    // new one can be opened.
    close(session);
    // Before the main window exists or after it went, the user has nothing to answer from.
    if (!applicationMainWindow())
        return false;
    // Windows that closed themselves are gone by now: their entries go too.
    for (auto i = windows.begin(); i != windows.end();)
        i = i->second ? std::next(i) : windows.erase(i);
    auto* window = new CScriptDialogWindow(form, session);
    windows[&session] = window;
    window->show();
    window->raise();
    window->activateWindow();
    return true;
}

void gqtDialogPresenter::update(gdialogSession& session, const gdialogForm& form)
{
    if (CScriptDialogWindow* window = windowOf(session))
        window->update(form);
}

void gqtDialogPresenter::close(gdialogSession& session)
{
    auto found = windows.find(&session);
    if (found == windows.end())
        return;
    if (CScriptDialogWindow* window = found->second.data()) {
        window->closeQuietly();
        // The call may come from within the window's own press(), so the window is deleted later;
        // its entry goes at once, and update() no longer reaches it.
        window->deleteLater();
    }
    windows.erase(found);
}

CScriptDialogWindow* gqtDialogPresenter::windowOf(const gdialogSession& session) const
{
    auto found = windows.find(&session);
    // A window that finished by itself may still await deletion: it counts as gone, like one that
    // was deleted or never opened.
    if (found == windows.end() || !found->second || found->second->finished())
        return nullptr;
    return found->second.data();
}
