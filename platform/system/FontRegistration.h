#pragma once

// Makes sure "Tahoma" draws as Tahoma: registers Wine's copy for this process when the system
// has no Tahoma family installed.
void EnsureTahoma();
