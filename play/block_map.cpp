// written by the play engineers
