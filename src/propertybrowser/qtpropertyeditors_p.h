#pragma once

// Editor widgets made by QtVariantEditorFactory. Not part of the public
// interface: the browser's delegate reads them back through EditorBase.

#include <QColor>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QVariant>
#include <QWidget>

class QLabel;
class QToolButton;

namespace QtPropertyEditors {

// "[r, g, b] (a)", the shown text of a colour.
QString colorText(const QColor& color);

class EditorBase
{
public:
    virtual ~EditorBase() = default;
    // The value to commit; false when the user left the shown value as it
    // was (so an unchanged, merely rounded value is not written back).
    virtual bool editedValue(QVariant* value) = 0;
};

// A spin box that lets the user type a number outside its bounds and
// brings it to the nearest bound when the text is taken, as the property
// itself would.
template <class SpinBox, class Value>
class NumberEditor : public SpinBox, public EditorBase
{
public:
    explicit NumberEditor(QWidget* parent) : SpinBox(parent) {}

    void start(Value value)
    {
        SpinBox::setValue(value);
        m_initial = SpinBox::value();
        SpinBox::selectAll();
    }

    bool editedValue(QVariant* value) override
    {
        SpinBox::interpretText();
        if (SpinBox::value() == m_initial)
            return false;
        *value = SpinBox::value();
        return true;
    }

protected:
    QValidator::State validate(QString& text, int& pos) const override
    {
        QValidator::State state = SpinBox::validate(text, pos);
        if (state != QValidator::Invalid)
            return state;
        Value number;
        return parse(text, &number) ? QValidator::Intermediate : QValidator::Invalid;
    }

    void fixup(QString& text) const override
    {
        Value number;
        if (parse(text, &number))
            text = SpinBox::textFromValue(qBound(SpinBox::minimum(), number, SpinBox::maximum()));
        else
            SpinBox::fixup(text);
    }

private:
    bool parse(const QString& text, Value* number) const
    {
        bool ok = false;
        const QString trimmed = text.trimmed();
        if constexpr (std::is_same<Value, int>::value) {
            const qlonglong wide = SpinBox::locale().toLongLong(trimmed, &ok);
            if (ok)
                *number = int(qBound<qlonglong>(std::numeric_limits<int>::min(), wide, std::numeric_limits<int>::max()));
        } else {
            *number = SpinBox::locale().toDouble(trimmed, &ok);
            ok = ok && !qIsNaN(*number);
        }
        return ok;
    }

    Value m_initial = Value();
};

using IntEditor = NumberEditor<QSpinBox, int>;
using DoubleEditor = NumberEditor<QDoubleSpinBox, double>;

class StringEditor : public QLineEdit, public EditorBase
{
public:
    StringEditor(const QString& text, QWidget* parent);
    bool editedValue(QVariant* value) override;

private:
    QString m_initial;
};

// Choosing an entry commits at once (the delegate listens to activated).
class EnumEditor : public QComboBox, public EditorBase
{
public:
    EnumEditor(const QStringList& names, int index, QWidget* parent);
    bool editedValue(QVariant* value) override;

private:
    int m_initial;
};

// A swatch with the colour's text and a button opening the colour dialog;
// an accepted dialog commits at once (colorChosen).
class ColorEditor : public QWidget, public EditorBase
{
    Q_OBJECT
public:
    ColorEditor(const QColor& color, QWidget* parent);
    bool editedValue(QVariant* value) override;
    bool isDialogOpen() const { return m_dialogOpen; }
    QColor color() const { return m_color; }

public slots:
    void openDialog();

signals:
    void colorChosen();

private:
    void showColor();

    QColor m_color;
    QColor m_initial;
    QLabel* m_swatch;
    QLabel* m_text;
    QToolButton* m_button;
    bool m_dialogOpen = false;
};

} // namespace QtPropertyEditors
