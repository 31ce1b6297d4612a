// Simulated key presses.
//
// RtSimulateKey queues one press and release of a key, given as a Windows
// virtual-key code (VK_*), for the widget that has the keyboard focus when
// the queued call runs, that is after the event being handled now and the
// events it has already produced. Letters follow the Shift key held at that
// moment; symbol keys are those of a US layout. A key without a Qt form, or
// no focus widget, sends nothing. User-interface thread only.
#pragma once

void RtSimulateKey(int virtualKey);
