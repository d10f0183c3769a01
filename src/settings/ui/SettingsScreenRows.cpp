/*
 * Builds the rows and cards of a settings page from plain Qt widgets and layouts. The rows store
 * no settings: a slider row reports a wanted value through its callback and shows what later comes
 * back through setValue(), while a navigation row only signals its click. Sections and expandable
 * groups take over rows made elsewhere by reparenting them, so Qt's parent tree deletes them.
 * Nothing here watches row visibility, so updateDividers() has to run again after a section's row
 * is shown or hidden. Object names are built from the key passed in.
 */
#include "settings/ui/SettingsScreenRows.h"

#include "core/ui/AppTheme.h"
#include "core/ui/MaterialIcons.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {
// Scales the label's own font, so a 10 point base gives 9 points, and takes the text colour from
// the scheme found through parent.
QLabel *mutedLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.9);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colorSchemeOf(parent).secondaryText.name()));
    return label;
}
} // namespace

SettingsNavigationRow::SettingsNavigationRow(const QString &key, const QString &icon, QWidget *parent)
    : TappableSettingsRow(parent), m_icon(icon)
{
    setObjectName(key);
    setMinimumHeight(0);
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(16, 10, 12, 10);
    line->setSpacing(14);
    // An empty icon name leaves m_leading null, which makes setIconColor() do nothing and lets the
    // texts start at the left margin.
    if (!icon.isEmpty()) {
        m_leading = new QLabel(this);
        m_leading->setFixedSize(24, 24);
        line->addWidget(m_leading, 0, Qt::AlignVCenter);
        setIconColor(palette().color(QPalette::WindowText));
    }
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new QLabel(this);
    m_title->setObjectName(key + QStringLiteral("-title"));
    m_title->setWordWrap(true);
    texts->addWidget(m_title);
    m_subtitle = mutedLabel(this);
    m_subtitle->setObjectName(key + QStringLiteral("-subtitle"));
    m_subtitle->hide();
    texts->addWidget(m_subtitle);
    // The stretch gives the texts the spare width, which keeps the chevron at the trailing end.
    line->addLayout(texts, 1);
    m_chevron = new QLabel(this);
    m_chevron->setPixmap(materialIconPixmap(QStringLiteral("chevron_right"), colorSchemeOf(this).secondaryText, 22,
                                            devicePixelRatioF()));
    line->addWidget(m_chevron, 0, Qt::AlignVCenter);
    // Comes last because setTappable() also touches the chevron, which has to exist by then.
    setTappable(true);
}

void SettingsNavigationRow::setTitle(const QString &title)
{
    m_title->setText(title);
    setAccessibleName(title);
}

// A hidden label takes no space in the layout, so an empty subtitle leaves no blank line under the
// title.
void SettingsNavigationRow::setSubtitle(const QString &subtitle)
{
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
}

void SettingsNavigationRow::setTappable(bool tappable)
{
    TappableSettingsRow::setTappable(tappable);
    m_chevron->setVisible(tappable);
}

// The icon is a rendered pixmap, so a new colour means drawing it again from the stored icon name.
void SettingsNavigationRow::setIconColor(const QColor &color)
{
    if (m_leading)
        m_leading->setPixmap(materialIconPixmap(m_icon, color, 24, devicePixelRatioF()));
}

// QColor::name() gives #rrggbb without alpha, so a translucent colour comes out opaque.
void SettingsNavigationRow::setTitleColor(const QColor &color)
{
    m_title->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
}

// weight is on QFont's scale, where 600 is demi-bold. Changing a copy of the current font keeps
// its family and size.
void SettingsNavigationRow::setTitleWeight(int weight)
{
    QFont font = m_title->font();
    font.setWeight(QFont::Weight(weight));
    m_title->setFont(font);
}

QString SettingsNavigationRow::titleText() const
{
    return m_title->text();
}

QString SettingsNavigationRow::subtitleText() const
{
    return m_subtitle->text();
}

// At least one division is enforced because valueAt() divides by the count. The value starts at
// minimum, but the value label stays empty until the first setValue(). The slider itself carries
// the bare key and the row gets the "-row" suffix.
SettingsSliderRow::SettingsSliderRow(const QString &key, double minimum, double maximum, int divisions,
                                     ValueText valueText, std::function<void(double)> onChanged, QWidget *parent)
    : QFrame(parent), m_minimum(minimum), m_maximum(maximum), m_divisions(std::max(1, divisions)), m_value(minimum),
      m_valueText(std::move(valueText)), m_onChanged(std::move(onChanged))
{
    setObjectName(key + QStringLiteral("-row"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 10, 16, 8);
    layout->setSpacing(4);
    auto *top = new QHBoxLayout;
    m_label = new QLabel(this);
    m_valueLabel = new QLabel(this);
    m_valueLabel->setObjectName(key + QStringLiteral("-value"));
    m_valueLabel->setStyleSheet(QStringLiteral("color: %1;").arg(colorSchemeOf(this).secondaryText.name()));
    top->addWidget(m_label, 1);
    top->addWidget(m_valueLabel);
    layout->addLayout(top);
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(key);
    m_slider->setRange(0, m_divisions);
    m_slider->setPageStep(1);
    layout->addWidget(m_slider);
    // m_value is left alone here; it changes when the owner answers with setValue(). Until then
    // the slider stands at the new step while the text shows the old value. Moving back to the
    // step that equals m_value reports nothing.
    connect(m_slider, &QSlider::valueChanged, this, [this](int step) {
        const double next = valueAt(step);
        if (next == m_value)
            return;
        if (m_onChanged)
            m_onChanged(next);
    });
}

void SettingsSliderRow::setLabel(const QString &label)
{
    m_label->setText(label);
    m_slider->setAccessibleName(label);
}

// Step 0 is minimum and step m_divisions is maximum. With a range of 0.5 to 2.0 in 15 divisions,
// step 5 gives 0.5 + 1.5 * 5 / 15 = 1.0.
double SettingsSliderRow::valueAt(int step) const
{
    return m_minimum + (m_maximum - m_minimum) * step / m_divisions;
}

// Needs minimum below maximum, since the range is a divisor. The text keeps the exact value while
// the slider takes the nearest step: with 0 to 10 in 5 divisions, 3.2 gives 1.6 and so step 2, yet
// the label is written from 3.2. A value of 12 is clamped to 10, which is step 5.
void SettingsSliderRow::setValue(double value)
{
    m_value = std::clamp(value, m_minimum, m_maximum);
    const int step = int(std::lround((m_value - m_minimum) / (m_maximum - m_minimum) * m_divisions));
    // Without the blocker, moving the slider would run the valueChanged handler and could report
    // the step's value back to the owner, replacing 3.2 by 4 in the example above.
    const QSignalBlocker blocker(m_slider);
    m_slider->setValue(step);
    const QString text = valueText();
    m_valueLabel->setText(text);
    m_slider->setToolTip(text);
    m_slider->setAccessibleDescription(text);
}

// Falls back to QString's default number format when no formatter was given. It reads m_value, so
// setValue() stores the value before asking for the text.
QString SettingsSliderRow::valueText() const
{
    return m_valueText ? m_valueText(m_value) : QString::number(m_value);
}

SettingsScreenSection::SettingsScreenSection(const QString &key, QWidget *parent) : QWidget(parent)
{
    setObjectName(key);
    const AppColorScheme colors = colorSchemeOf(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_title = new QLabel(this);
    m_title->setObjectName(key + QStringLiteral("-title"));
    QFont font = m_title->font();
    font.setWeight(QFont::DemiBold);
    m_title->setFont(font);
    m_title->setStyleSheet(QStringLiteral("color: %1;").arg(colors.secondaryText.name()));
    // The inset lives in a layout: a style sheet's repolish restores a label's own margins to
    // what they were at its first polish, which moved a title back to the edge.
    auto *titleInset = new QVBoxLayout;
    titleInset->setContentsMargins(16, 16, 16, 10);
    titleInset->addWidget(m_title);
    layout->addLayout(titleInset);
    auto *card = new QFrame(this);
    card->setObjectName(key + QStringLiteral("-card"));
    // The selector names this one card. Labels and dividers are QFrames too, so a bare QFrame rule
    // would give them the background and rounded corners as well.
    card->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 12px; }")
                            .arg(card->objectName(), colors.surface.name()));
    m_card = new QVBoxLayout(card);
    m_card->setContentsMargins(0, 4, 0, 4);
    m_card->setSpacing(0);
    auto *inset = new QHBoxLayout;
    inset->setContentsMargins(16, 0, 16, 0);
    inset->addWidget(card);
    layout->addLayout(inset);
}

void SettingsScreenSection::setTitle(const QString &title)
{
    m_title->setText(title);
}

QString SettingsScreenSection::title() const
{
    return m_title->text();
}

// Keeps one divider fewer than rows: m_dividers[i] lies between m_rows[i] and m_rows[i + 1], which
// updateDividers() relies on. The list is never pruned, so a row has to live as long as the
// section. Divider visibility isn't worked out here; the caller does that after adding its rows.
void SettingsScreenSection::addRow(QWidget *row)
{
    if (!m_rows.isEmpty()) {
        auto *divider = new QFrame(m_card->parentWidget());
        divider->setFrameShape(QFrame::HLine);
        divider->setFixedHeight(1);
        divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(colorSchemeOf(this).divider.name()));
        m_card->addWidget(divider);
        m_dividers.append(divider);
    }
    // The card becomes the parent, so the row is deleted along with the section.
    row->setParent(m_card->parentWidget());
    m_card->addWidget(row);
    m_rows.append(row);
}

// One pass from top to bottom, remembering whether a shown row has been met. With rows shown,
// hidden, shown, the first divider is hidden because nothing shows right below it and the second
// is shown, leaving a single line. isHidden() tells a row's own state, whereas isVisible() would
// be false for every row until the window is on screen.
void SettingsScreenSection::updateDividers()
{
    // A divider shows when a shown row stands above it and another below it.
    bool shownAbove = !m_rows.isEmpty() && !m_rows.first()->isHidden();
    for (qsizetype i = 0; i < m_dividers.size(); ++i) {
        const bool below = !m_rows.at(i + 1)->isHidden();
        m_dividers.at(i)->setVisible(shownAbove && below);
        shownAbove = shownAbove || below;
    }
}

SettingsScreenSection *buildSettingsSection(const QString &key, const QString &title, const QList<QWidget *> &rows,
                                            QWidget *parent)
{
    auto *section = new SettingsScreenSection(key, parent);
    section->setTitle(title);
    for (QWidget *row : rows)
        section->addRow(row);
    // Runs once after the loop, so rows that were hidden before being passed in get no stray
    // divider.
    section->updateDividers();
    return section;
}

ExpandableSettingsGroup::ExpandableSettingsGroup(const QString &key, QWidget *parent) : QWidget(parent)
{
    setObjectName(key + QStringLiteral("-group"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The header takes the bare key, so looking up that name finds the part that is clicked; the
    // group around it has the "-group" suffix.
    m_header = new SettingsNavigationRow(key, QStringLiteral("tune"), this);
    layout->addWidget(m_header);
    m_body = new QWidget(this);
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(16, 0, 0, 4);
    m_bodyLayout->setSpacing(0);
    // Matches the initial m_expanded of false, so the first click on the header opens the group.
    m_body->hide();
    layout->addWidget(m_body);
    connect(m_header, &SettingsNavigationRow::clicked, this, [this] { setExpanded(!m_expanded); });
}

void ExpandableSettingsGroup::setTitle(const QString &title)
{
    m_header->setTitle(title);
}

void ExpandableSettingsGroup::setSubtitle(const QString &subtitle)
{
    m_header->setSubtitle(subtitle);
}

// Rows go into m_body rather than the group, so one setVisible() there covers them. A row hidden
// on its own stays hidden when the group opens.
void ExpandableSettingsGroup::addRow(QWidget *row)
{
    row->setParent(m_body);
    m_bodyLayout->addWidget(row);
}

// May be called by the owner as well as by a header click. Repeating the current state changes
// nothing, and no signal tells of the change.
void ExpandableSettingsGroup::setExpanded(bool expanded)
{
    m_expanded = expanded;
    m_body->setVisible(expanded);
}
