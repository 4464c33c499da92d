#ifndef QVO_QVOWN_QVOWNCOLUMNRENDERERKINDS_H_
#define QVO_QVOWN_QVOWNCOLUMNRENDERERKINDS_H_

#include "qvown/QVOWnColumnRenderer.h"

// The renderers, one accessor each, paired with their type objects in one table.
const QVOWnColumnRenderer& QVOWnRenderText();          // single-line text
const QVOWnColumnRenderer& QVOWnRenderLinkText();      // single-line text shown with links
const QVOWnColumnRenderer& QVOWnRenderTextArea();      // text area
const QVOWnColumnRenderer& QVOWnRenderNumber();        // number with unit texts
const QVOWnColumnRenderer& QVOWnRenderDate();          // date, three parts
const QVOWnColumnRenderer& QVOWnRenderDateTime();      // date and time, six parts
const QVOWnColumnRenderer& QVOWnRenderMultiChoice();   // check boxes
const QVOWnColumnRenderer& QVOWnRenderSingleChoice();  // radio buttons
const QVOWnColumnRenderer& QVOWnRenderListChoice();    // select box
const QVOWnColumnRenderer& QVOWnRenderAttachment();    // attachment button and mark
const QVOWnColumnRenderer& QVOWnRenderPassword();      // password, never its value
const QVOWnColumnRenderer& QVOWnRenderUser();          // user chosen in a pop-up
const QVOWnColumnRenderer& QVOWnRenderCustomer();      // customer reference
const QVOWnColumnRenderer& QVOWnRenderCompanyCode();   // company code
const QVOWnColumnRenderer& QVOWnRenderSideText();      // text with a side area

#endif  // QVO_QVOWN_QVOWNCOLUMNRENDERERKINDS_H_
