// Qt's own dialogs speak Chinese once the translations are loaded.
#include "RtTranslations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

QString ButtonText(QDialogButtonBox::StandardButton which) {
    QDialogButtonBox box(which);
    return box.button(which)->text();
}

TEST(QtTranslations, NeedAnApplication) {
    EXPECT_FALSE(RtLoadQtTranslations());
}

TEST(QtTranslations, GiveQtsDialogsChineseButtonsAndLabels) {
    int argc = 1;
    char name[] = "translations_test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    EXPECT_EQ(ButtonText(QDialogButtonBox::Cancel), QStringLiteral("Cancel"));

    ASSERT_TRUE(RtLoadQtTranslations());
    EXPECT_EQ(ButtonText(QDialogButtonBox::Cancel), QString::fromUtf8("取消"));
    EXPECT_TRUE(ButtonText(QDialogButtonBox::Yes).startsWith(QString::fromUtf8("是")));
    EXPECT_TRUE(ButtonText(QDialogButtonBox::No).startsWith(QString::fromUtf8("否")));
    EXPECT_TRUE(ButtonText(QDialogButtonBox::Ok).startsWith(QString::fromUtf8("确定")));
    // The file dialog that the programs show (Qt's own, not the platform's).
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    QStringList labels;
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        labels << label->text();
    }
    EXPECT_FALSE(labels.filter(QString::fromUtf8("文件名")).isEmpty()) << labels.join(" | ").toStdString();

    // Once is enough: a second call installs nothing more.
    ASSERT_TRUE(RtLoadQtTranslations());
    EXPECT_EQ(app.findChildren<QTranslator*>().size(), 1);
}

}  // namespace
