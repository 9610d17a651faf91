#pragma once

#include "app/FormDialog.h"
#include "app/Forms.h"
#include "data/RowCheck.h"

#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tv {

class DbError;

// The company information: the one Config row and the main window's background picture.
class ConfigForm : public FormDialog, public Form<ConfigForm>
{
    Q_OBJECT
public:
    ConfigForm();
    ~ConfigForm() override;

    // Boxes 0 to 5: name, telephone, fax, person in charge, address, picture path.
    std::array<QLineEdit *, 6> CC{};
    QPushButton *OkSave;
    QPushButton *CancelExit;
    QPushButton *Command1; // the picture chooser
    QPushButton *Command2; // the alert mailbox
    QString savedPicturePath() const { return m_SavedPicturePath; }
    // Whether a box holds other text than the load (or the last reading afresh) put in it: a close
    // would lose it.
    bool hasUnsavedEdits() const;

    void OkSave_Click();
    void Command1_Click();
    void Command2_Click();

protected:
    void Form_Unload() override;
    void markUnloaded() override { formUnloaded(this); }
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void load();
    void readConfig(bool atLoad);
    void saveFailed(const DbError &e);
    void rowChanged(RowState state);
    void pictureFailure(bool pathWasPutBack);
    int boxIndex(QObject *o) const;

    QString m_SavedPicturePath;
    RowAsRead m_read; // the Config row the boxes were filled from
    std::array<QString, 6> m_loadedTexts;
};

} // namespace tv
