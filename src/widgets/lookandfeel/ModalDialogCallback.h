#pragma once

/**
    Learns how a modal dialog shown by showModalDialog ended. Held by
    std::shared_ptr: the dialog keeps one reference until it is gone, so the
    object may outlive the dialog as long as anyone holds it.
*/
class ModalDialogCallback
{
public:
    virtual ~ModalDialogCallback() = default;

    /** Called on the message thread once the dialog's modal state has ended,
        while its content still exists; confirmed is true for a positive
        result (OK), false for Cancel, Escape or the close button. A
        std::exception thrown from here is shown to the user and goes no further.
    */
    virtual void dialogClosed(bool confirmed) = 0;
};
