#include "QuitQuestion.h"

#include <QMessageBox>
#include <QPushButton>

namespace Zel {

QuitAnswer askSaveBeforeQuit(QWidget* parent)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Quorvane(Beta1.0)"),
                    QString::fromUtf8("当前场景未保存！需要保存吗？"), QMessageBox::NoButton, parent);
    QPushButton* save = box.addButton(QString::fromUtf8("保存"), QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(QString::fromUtf8("不保存"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QString::fromUtf8("取消"), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == save)
        return QuitAnswer::Save;
    if (box.clickedButton() == discard)
        return QuitAnswer::Discard;
    return QuitAnswer::Cancel;
}

} // namespace Zel
