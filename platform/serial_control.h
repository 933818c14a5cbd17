#pragma once
// SerialPortControl, the serial control of the platform this is built for: on
// QSerialPort, or on Windows' communications API where Qt has no serial port module.
#include <QtGlobal>

#ifdef Q_OS_WIN
#include "platform/serial_port_win.h"
#else
#include "platform/serial_port.h"
#endif
