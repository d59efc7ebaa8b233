type
  a = record
    case integer of
      0: (x: word);
      1: (y: word)
  end;
  b = record
    case integer of
      0: (x: word;
      );
      1: (y: word;
      )
  end;
  c = record
    case integer of
      1: (y: word; );
  end;
