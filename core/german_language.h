#pragma once
// The program speaks German whatever the system's locale: numbers and dates in
// Qt's widgets, and Qt's own texts (dialogs, key names, the serial port's
// reasons) through Qt's German translations.

namespace kalvento {

// Sets the default locale to German (Germany) and installs Qt's German texts of
// its base and its serial port module where the system has them. Call once,
// after the application object exists; a second call does nothing.
void speakGerman();

} // namespace kalvento
