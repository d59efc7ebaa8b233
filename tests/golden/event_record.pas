TYPE
  TEvent = RECORD
    What: Word;
    CASE Word OF
      evNothing: ();
      evMouse: (
        Buttons: Byte;
        Where: TPoint);
      evKeyDown: (
        CASE Integer OF
          0: (KeyCode: Word);
          1: (CharCode: Char;
              ScanCode: Byte));
      evMessage: (
        Command: Word;
        CASE Word OF
          0: (InfoPtr: Pointer);
          1: (InfoLong: Longint);
          2: (InfoChar: Char));
  END;
VAR
  E: TEvent;
