#include "qtpropertyeditors_p.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QToolButton>

namespace QtPropertyEditors {

QString colorText(const QColor& color)
{
    return QStringLiteral("[%1, %2, %3] (%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alpha());
}

StringEditor::StringEditor(const QString& text, QWidget* parent)
    : QLineEdit(text, parent), m_initial(text)
{
    selectAll();
}

bool StringEditor::editedValue(QVariant* value)
{
    if (text() == m_initial)
        return false;
    *value = text();
    return true;
}

EnumEditor::EnumEditor(const QStringList& names, int index, QWidget* parent)
    : QComboBox(parent), m_initial(index)
{
    addItems(names);
    setCurrentIndex(index);
}

bool EnumEditor::editedValue(QVariant* value)
{
    if (currentIndex() < 0 || currentIndex() == m_initial)
        return false;
    *value = currentIndex();
    return true;
}

ColorEditor::ColorEditor(const QColor& color, QWidget* parent)
    : QWidget(parent), m_color(color), m_initial(color)
{
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 0, 0, 0);
    layout->setSpacing(4);
    m_swatch = new QLabel(this);
    m_text = new QLabel(this);
    m_button = new QToolButton(this);
    m_button->setText(QStringLiteral("..."));
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    layout->addWidget(m_swatch);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_button);
    connect(m_button, &QToolButton::clicked, this, &ColorEditor::openDialog);
    showColor();
}

void ColorEditor::showColor()
{
    QPixmap swatch(14, 14);
    swatch.fill(m_color);
    QPainter painter(&swatch);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawRect(0, 0, 13, 13);
    painter.end();
    m_swatch->setPixmap(swatch);
    m_text->setText(colorText(m_color));
}

void ColorEditor::openDialog()
{
    // The editor may be closed while the dialog runs (its row deleted):
    // both are watched so nothing is touched after that.
    QPointer<ColorEditor> self(this);
    QPointer<QColorDialog> dialog = new QColorDialog(m_color, this);
    dialog->setOptions(QColorDialog::ShowAlphaChannel | QColorDialog::DontUseNativeDialog);
    m_dialogOpen = true;
    const int result = dialog->exec();
    if (!self)
        return;
    m_dialogOpen = false;
    if (!dialog)
        return;
    const QColor chosen = dialog->selectedColor();
    delete dialog;
    setFocus();
    if (result != QDialog::Accepted || !chosen.isValid())
        return;
    m_color = chosen;
    showColor();
    emit colorChosen();
}

bool ColorEditor::editedValue(QVariant* value)
{
    if (m_color == m_initial)
        return false;
    *value = m_color;
    return true;
}

} // namespace QtPropertyEditors
