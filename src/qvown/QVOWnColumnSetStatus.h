#ifndef QVO_QVOWN_QVOWNCOLUMNSETSTATUS_H_
#define QVO_QVOWN_QVOWNCOLUMNSETSTATUS_H_

// Settings the column setting screen refuses; the form stays as it was posted.

constexpr int kWnErrColumnCaption = -20130;    // the caption is empty
constexpr int kWnErrColumnLength = -20131;     // the length is no number from 1 to the kind's
constexpr int kWnErrColumnRows = -20132;       // the rows are no number from 1 to 99
constexpr int kWnErrChoiceText = -20133;       // a choice holds a tab or a line break
constexpr int kWnErrNoChoices = -20134;        // a choice column without choices
constexpr int kWnErrChoiceTooLong = -20135;    // the choices do not fit the column's length
constexpr int kWnErrColumnPreset = -20136;     // the preset value does not fit the column
constexpr int kWnErrColumnKindFixed = -20137;  // the kind of a column already made
constexpr int kWnErrCustomersOff = -20138;     // a customer column while customers are off

#endif  // QVO_QVOWN_QVOWNCOLUMNSETSTATUS_H_
