#pragma once
// The channel values a bank's trunking type makes no use of: its channel
// sheet hides their columns, and the warning check does not judge them.

// Whether a bank's type hides the channel column of cells with the label.
bool BankHidesColumn(int bank, int label);
