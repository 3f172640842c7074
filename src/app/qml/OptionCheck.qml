import QtQuick
import Brivo

// A check box standing for a site option ("1" on, "0" off) of a settings form.
SettingsCheck {
    id: root
    property OptionsForm form
    property string key
    checked: form ? form.values[key] === "1" || form.values[key] === 1 || form.values[key] === true : false
    onToggled: form.setFlag(key, checked)
}
